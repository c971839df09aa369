#pragma once
// A WebSocket echo server on 127.0.0.1 for the client's tests, running on its own thread.
//
//   enginetest::EchoServer server;                 // listens at once
//   socket.Open(server.Url("/echo"));
//
// It echoes every text message, except these commands:
//   "close <code> <reason>"  closes the connection with that code and reason
//   "drop"                   drops the TCP connection without a closing frame
#include <map>
#include <memory>
#include <string>

namespace enginetest {

// A self-signed certificate and its key, PEM, made for `subjectAltName` (e.g. "IP:127.0.0.1").
struct TestCertificate {
    std::string certificatePem;
    std::string keyPem;
    static TestCertificate Make(const std::string& subjectAltName);
};

class EchoServer {
public:
    enum class Mode {
        Echo,
        RefuseUpgrade,  // answers the upgrade request with 403
        Silent,         // accepts the connection and never answers
    };

    explicit EchoServer(Mode mode = Mode::Echo, const TestCertificate* tls = nullptr);
    ~EchoServer();
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;

    // "ws://127.0.0.1:<port>" (or wss) followed by target.
    std::string Url(const std::string& target = "/") const;
    unsigned short Port() const;

    // The last upgrade request's target and headers (names in lower case).
    std::string LastTarget() const;
    std::map<std::string, std::string> LastHeaders() const;

    struct Impl;  // named by the sessions in the .cpp

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace enginetest
