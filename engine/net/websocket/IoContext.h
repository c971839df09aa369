#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace boost::asio {
class io_context;
namespace ssl {
class context;
}
}  // namespace boost::asio

namespace engine {

// The engine's one Asio context. It is never run on a thread of its own: every frame polls it
// through NetworkPump, and between frames the real-clock loop blocks in it (it is the engine's
// Reactor), so every completion handler of every socket runs on the frame thread and nothing
// above the engine needs a lock. It watches Reactor::WakeDescriptor, so a Reactor::Wake (from a
// signal handler, say) ends a wait.
class IoContext {
public:
    static IoContext& Get();

    IoContext(const IoContext&) = delete;
    IoContext& operator=(const IoContext&) = delete;
    ~IoContext();

    boost::asio::io_context& Native();
    // Client-side TLS settings shared by every connection: peers are verified against the system's
    // certificate authorities and any added with AddCertificateAuthority.
    boost::asio::ssl::context& Tls();

    // Trusts one more certificate authority (PEM text), for private deployments and tests.
    Result<void> AddCertificateAuthority(std::string_view pem);

    // Runs every handler that is ready, without blocking. The frame loop calls it; tests that
    // pump by hand may too.
    void Poll();

private:
    IoContext();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
