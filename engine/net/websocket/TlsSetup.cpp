#include "engine/net/websocket/TlsSetup.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>

namespace engine {

Result<void> PrepareTls(TlsStream& stream, const std::string& host) {
    boost::system::error_code ec;
    boost::asio::ip::make_address(host, ec);
    bool isAddress = !ec;
    // Server names are for DNS names only; an address literal must not be sent as one.
    if (!isAddress && !SSL_set_tlsext_host_name(stream.native_handle(), host.c_str())) {
        return Failure("TLS: cannot set the server name " + host);
    }
    stream.set_verify_mode(boost::asio::ssl::verify_peer, ec);
    if (!ec) stream.set_verify_callback(boost::asio::ssl::host_name_verification(host), ec);
    if (ec) return Failure("TLS: " + ec.message());
    return {};
}

}  // namespace engine
