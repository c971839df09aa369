#include "engine/net/websocket/IoContext.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

#include "engine/core/NetworkPump.h"

namespace engine {

struct IoContext::Impl {
    boost::asio::io_context io{1};
    // Keeps poll() from marking the context stopped whenever it runs out of work.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    boost::asio::ssl::context tls{boost::asio::ssl::context::tls_client};
};

IoContext& IoContext::Get() {
    static IoContext s_instance;
    return s_instance;
}

IoContext::IoContext() : m_impl(std::make_unique<Impl>()) {
    boost::system::error_code ec;
    m_impl->tls.set_default_verify_paths(ec);
    m_impl->tls.set_verify_mode(boost::asio::ssl::verify_peer, ec);
    NetworkPump::Add([] { IoContext::Get().Poll(); });
}

IoContext::~IoContext() = default;

boost::asio::io_context& IoContext::Native() {
    return m_impl->io;
}

boost::asio::ssl::context& IoContext::Tls() {
    return m_impl->tls;
}

Result<void> IoContext::AddCertificateAuthority(std::string_view pem) {
    boost::system::error_code ec;
    m_impl->tls.add_certificate_authority(boost::asio::buffer(pem.data(), pem.size()), ec);
    if (ec) return Failure("Certificate authority not added: " + ec.message());
    return {};
}

void IoContext::Poll() {
    m_impl->io.poll();
}

}  // namespace engine
