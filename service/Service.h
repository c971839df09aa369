#pragma once
#include <memory>
#include <string>

#include "service/Clock.h"
#include "service/Log.h"
#include "service/Settings.h"

namespace service {

// The reference market-results service: the HTTP API, the classic SignalR hub "Event"
// and a few plain endpoints, on one port, with its data in one SQLite file. It runs its
// own event loop on a thread of its own, so it serves the same whether it is alone
// (brivane-service), inside the client, or inside a test.
//
//     service::Service service(settings);
//     if (!service.Start()) fail(service.error());
//     connect to service.url() ...
//     service.Stop();  // or let it go out of scope
class Service {
public:
    // Without a clock the system's; without a log sink, lines go to standard error.
    explicit Service(Settings settings, std::shared_ptr<const Clock> clock = nullptr, LogSink log = nullptr);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Opens the data file, seeds it when empty, and accepts connections once it returns
    // true; false with error() when the settings or the port do not allow it.
    bool Start();
    void Stop();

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
