#include "engine/net/websocket/IoContext.h"

#include <unistd.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/ssl/context.hpp>
#include <chrono>
#include <optional>

#include "engine/core/NetworkPump.h"
#include "engine/core/Reactor.h"

namespace engine {

struct IoContext::Impl : Reactor {
    boost::asio::io_context io{1};
    // Keeps poll() from marking the context stopped whenever it runs out of work.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    // Made on first use: reading the system's certificate authorities takes a while, and a
    // deployment without TLS never needs them.
    std::optional<boost::asio::ssl::context> tls;
    // A copy of the wake descriptor, so that closing the stream leaves the original alone.
    boost::asio::posix::stream_descriptor wake{io, ::dup(Reactor::WakeDescriptor())};

    Impl() {
        WatchWake();
        Reactor::Install(this);
    }
    ~Impl() override { Reactor::Uninstall(this); }

    void WatchWake() {
        wake.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                        [this](boost::system::error_code ec) {
                            if (ec) return;
                            Reactor::ClearWake();
                            WatchWake();
                        });
    }

    std::size_t RunHandlers(double seconds) override {
        std::size_t ran = io.poll();
        if (ran > 0 || seconds <= 0) return ran;
        ran = io.run_one_for(std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(std::min(seconds, 3600.0))));
        return ran > 0 ? ran + io.poll() : 0;
    }
};

IoContext& IoContext::Get() {
    static IoContext s_instance;
    return s_instance;
}

IoContext::IoContext() : m_impl(std::make_unique<Impl>()) {
    NetworkPump::Add([] { IoContext::Get().Poll(); });
}

IoContext::~IoContext() = default;

boost::asio::io_context& IoContext::Native() {
    return m_impl->io;
}

boost::asio::ssl::context& IoContext::Tls() {
    if (!m_impl->tls) {
        auto& tls = m_impl->tls.emplace(boost::asio::ssl::context::tls_client);
        boost::system::error_code ec;
        tls.set_default_verify_paths(ec);
        tls.set_verify_mode(boost::asio::ssl::verify_peer, ec);
    }
    return *m_impl->tls;
}

Result<void> IoContext::AddCertificateAuthority(std::string_view pem) {
    boost::system::error_code ec;
    Tls().add_certificate_authority(boost::asio::buffer(pem.data(), pem.size()), ec);
    if (ec) return Failure("Certificate authority not added: " + ec.message());
    return {};
}

void IoContext::Poll() {
    m_impl->io.poll();
}

}  // namespace engine
