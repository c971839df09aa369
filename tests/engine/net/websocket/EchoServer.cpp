/*
 * Accepts loopback connections and carries each through an optional TLS handshake, the reading of
 * the upgrade request, and then either a 403 or an echo session. Each stage hands the stream to
 * the next by move, and the pending handler's shared_ptr is what keeps a stage alive. The last
 * request's target and headers are shared with the test thread under a mutex, while the mode and
 * TLS context are set before the server starts. It also makes the self-signed certificates that
 * TLS tests need.
 */
#include "EchoServer.h"

#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "tests/support/LoopbackServer.h"

namespace enginetest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// Makes an OpenSSL free function part of the deleter's type, so the smart pointers need no
// function pointer stored or passed at construction.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// The pointer leads into the BIO's own memory and the data has no terminator, so it is copied by
// length while the BIO is still alive.
std::string ReadBio(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

// Builds the certificate in memory and signs it with its own key, so a client that adds it as an
// authority can verify a server that presents it.
TestCertificate TestCertificate::Make(const std::string& subjectAltName) {
    KeyPtr key(EVP_EC_gen("P-256"));
    CertPtr cert(X509_new());
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    // These certificates share one issuer name, so the random serial tells them apart. The mask
    // keeps it non-negative where long has 32 bits.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()),
                     static_cast<long>(std::random_device{}() & 0x7fffffff));
    // Starting an hour in the past tolerates small clock differences; the certificate then lasts
    // 24 hours from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600 * 24);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("engine test"), -1, -1, 0);
    // Issuer and subject are the same name, which together with signing by its own key makes it
    // self-signed.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, subjectAltName.c_str()},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // X509_add_ext stores a copy, so the extension made here still has to be freed.
        X509_add_ext(cert.get(), extension, -1);
        X509_EXTENSION_free(extension);
    }
    // The signature covers the fields and extensions set above, so anything changed after this
    // step would make it invalid.
    X509_sign(cert.get(), key.get(), EVP_sha256());

    TestCertificate result;
    BioPtr certBio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(certBio.get(), cert.get());
    result.certificatePem = ReadBio(certBio.get());
    BioPtr keyBio(BIO_new(BIO_s_mem()));
    // With no cipher given, the key is written unencrypted and loads without a password.
    PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    result.keyPem = ReadBio(keyBio.get());
    return result;
}

// The mutex guards lastTarget and lastHeaders only. The mode and tls members are written before
// the server starts and just read afterwards.
struct EchoServer::Impl {
    testsupport::LoopbackServer server;
    std::optional<asio::ssl::context> tls;
    Mode mode = Mode::Echo;
    // Keeps Silent mode's sockets alive; destroying one would close it, and the client would see a
    // disconnect instead of silence.
    std::vector<tcp::socket> silent;

    mutable std::mutex mutex;
    std::string lastTarget;
    std::map<std::string, std::string> lastHeaders;

    void Accept(tcp::socket socket);
    template <class Stream>
    void Serve(std::shared_ptr<Stream> stream);
};

namespace {

// Alternates strictly between one read and one write, so a single input buffer and a single output
// string are enough and echoes keep the order of the messages.
template <class Stream>
class EchoSession : public std::enable_shared_from_this<EchoSession<Stream>> {
public:
    explicit EchoSession(Stream stream) : m_ws(std::move(stream)) {}

    void Start(http::request<http::string_body> request) {
        // The request has already been read off the stream, so it is passed in rather than letting
        // Beast wait for another one.
        m_ws.async_accept(request, [self = this->shared_from_this()](error_code ec) {
            if (!ec) self->Read();
        });
    }

private:
    void Read() {
        m_ws.async_read(m_buffer, [self = this->shared_from_this()](error_code ec, std::size_t) {
            if (ec) return;
            self->OnMessage(beast::buffers_to_string(self->m_buffer.data()));
        });
    }

    void OnMessage(std::string text) {
        // async_read appends to the buffer, so without this the next message would arrive joined
        // to this one. The text is already a copy.
        m_buffer.consume(m_buffer.size());
        // No new read is started, so the session ends once this handler returns.
        if (text == "drop") {
            error_code ignored;
            beast::get_lowest_layer(m_ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
            beast::get_lowest_layer(m_ws).socket().close(ignored);
            return;
        }
        // For example, "close 4001 gone away" leaves "4001 gone away" after the prefix: 4001
        // becomes the code, the space is skipped and "gone away" is the reason.
        if (text.rfind("close ", 0) == 0) {
            std::istringstream in(text.substr(6));
            int code = 1000;
            std::string reason;
            in >> code;
            std::getline(in >> std::ws, reason);
            m_ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason),
                             [self = this->shared_from_this()](error_code) {});
            return;
        }
        // asio::buffer only refers to the string, so the text moves into a member that lives until
        // the write completes.
        m_out = std::move(text);
        m_ws.text(true);
        m_ws.async_write(asio::buffer(m_out), [self = this->shared_from_this()](error_code ec, std::size_t) {
            if (!ec) self->Read();
        });
    }

    websocket::stream<Stream> m_ws;
    beast::flat_buffer m_buffer;
    std::string m_out;
};

// Reads the upgrade request, records it and hands the stream on as the server's mode says.
template <class Stream>
struct UpgradeReader : std::enable_shared_from_this<UpgradeReader<Stream>> {
    UpgradeReader(EchoServer::Impl& server, Stream stream) : server(server), stream(std::move(stream)) {}

    void Start() {
        http::async_read(stream, buffer, request,
                         [self = this->shared_from_this()](error_code ec, std::size_t) {
                             if (!ec) self->OnRequest();
                         });
    }

    void OnRequest() {
        {
            // The lock covers only the recording and is released before any network call is
            // started.
            std::lock_guard lock(server.mutex);
            server.lastTarget = std::string(request.target());
            server.lastHeaders.clear();
            for (const auto& field : request) {
                std::string name(field.name_string());
                // Lower-case keys let tests look headers up however the client spelled them:
                // X-Client is stored as x-client. The cast is needed because tolower is undefined
                // for negative char values.
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                server.lastHeaders[name] = std::string(field.value());
            }
        }
        // A plain HTTP request gets the 403 in Echo mode too. The number 11 below stands for
        // HTTP/1.1.
        if (server.mode == EchoServer::Mode::RefuseUpgrade || !websocket::is_upgrade(request)) {
            response = {http::status::forbidden, 11};
            response.body() = "no";
            // Sets the Content-Length from the body, 2 for "no", so the client can tell where the
            // response ends.
            response.prepare_payload();
            http::async_write(stream, response, [self = this->shared_from_this()](error_code, std::size_t) {
                error_code ignored;
                beast::get_lowest_layer(self->stream).socket().close(ignored);
            });
            return;
        }
        std::make_shared<EchoSession<Stream>>(std::move(stream))->Start(std::move(request));
    }

    // Held by reference, so the Impl must outlive the readers. The members below stay here because
    // the asynchronous read and write use them after Start or OnRequest has returned.
    EchoServer::Impl& server;
    Stream stream;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::response<http::string_body> response;
};

}  // namespace

void EchoServer::Impl::Accept(tcp::socket socket) {
    // Checked before TLS, so a silent server does not even answer a TLS handshake.
    if (mode == Mode::Silent) {
        silent.push_back(std::move(socket));
    } else if (tls) {
        // The handler's copy of the shared_ptr keeps the stream alive during the handshake. On
        // success the stream is moved into the reader; on failure the last reference goes and the
        // connection closes.
        auto stream = std::make_shared<beast::ssl_stream<beast::tcp_stream>>(std::move(socket), *tls);
        stream->async_handshake(asio::ssl::stream_base::server, [this, stream](error_code ec) {
            using Reader = UpgradeReader<beast::ssl_stream<beast::tcp_stream>>;
            if (!ec) std::make_shared<Reader>(*this, std::move(*stream))->Start();
        });
    } else {
        std::make_shared<UpgradeReader<beast::tcp_stream>>(*this, beast::tcp_stream(std::move(socket)))
            ->Start();
    }
}

// The mode and TLS context must be in place before Start, because Accept reads them as soon as a
// client connects. The certificate is used only during construction.
EchoServer::EchoServer(Mode mode, const TestCertificate* tls) : m_impl(std::make_unique<Impl>()) {
    m_impl->mode = mode;
    if (tls) {
        m_impl->tls.emplace(asio::ssl::context::tls_server);
        m_impl->tls->use_certificate_chain(asio::buffer(tls->certificatePem));
        m_impl->tls->use_private_key(asio::buffer(tls->keyPem), asio::ssl::context::pem);
    }
    m_impl->server.Start([impl = m_impl.get()](tcp::socket socket) { impl->Accept(std::move(socket)); });
}

// Stops the server while the Impl is still whole, since the accept callback, the TLS handshake and
// the readers refer to it without owning it.
EchoServer::~EchoServer() {
    m_impl->server.Stop();
}

std::string EchoServer::Url(const std::string& target) const {
    return m_impl->server.Url(m_impl->tls ? "wss" : "ws", target);
}

unsigned short EchoServer::Port() const {
    return m_impl->server.Port();
}

// Returns a copy made under the lock. It is empty until a request has been read, and a refused
// upgrade is recorded too.
std::string EchoServer::LastTarget() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->lastTarget;
}

std::map<std::string, std::string> EchoServer::LastHeaders() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->lastHeaders;
}

}  // namespace enginetest
