#pragma once
#include <memory>
#include <string>

#include "service/Clock.h"
#include "service/Log.h"
#include "service/PasswordHash.h"
#include "service/Settings.h"

namespace service {

// The reference market-results service: the HTTP API, the classic SignalR hub "Event"
// and a few plain endpoints, on one port, with its data in one SQLite file. It runs its
// own event loop on a thread of its own, so it serves the same whether it is alone
// (brivane-service), inside the client, or inside a test. That thread only moves bytes and
// runs the hub: the API's requests (password digests, the data file) go to a pool of
// workers, each with its own connection to the data file, taken client by client in turn,
// so that no client's burst holds up another's requests.
//
//     service::Service service(settings);
//     if (!service.Start()) fail(service.error());
//     connect to service.url() ...
//     service.Stop();  // or let it go out of scope
class Service {
public:
    // Without a clock the system's; without a log sink, lines go to standard error (the sink
    // is called from one thread at a time, not always the same); without a password hash the
    // standard one.
    explicit Service(Settings settings, std::shared_ptr<const Clock> clock = nullptr, LogSink log = nullptr,
                     std::shared_ptr<const PasswordHash> passwords = nullptr);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Opens the data file, seeds it when empty, and accepts connections once it returns
    // true; false with error() when the settings or the port do not allow it.
    bool Start();
    void Stop();
    // What SIGTERM does: stops accepting connections, answers /probe with 503, ends every hub
    // transport telling its client to reconnect (to another node, through the front), lets the
    // requests under way finish for at most the DrainSeconds setting, then stops.
    void Drain();

    const std::string& error() const;
    std::string host() const;
    unsigned short port() const;
    // "http://HOST:PORT"
    std::string url() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace service
