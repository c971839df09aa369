#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "service/Log.h"
#include "service/redis/RedisConnection.h"
#include "service/signalr/Backplane.h"

namespace service::redis {

// The hub's backplane on Redis: one stream that every node appends its hub messages to (XADD on a
// connection of its own, so a node's messages keep their order) and reads from (XREAD on another,
// blocked while nothing comes). The stream's entry ids are the messages' numbers, the same on
// every node; it keeps the newest hundred thousand messages or so, from which a client that
// reconnects through another node gets what it missed.
//
//     auto backplane = RedisBackplane::Open(executor, "redis://127.0.0.1:6379", log);
//     hubs->SetBackplane(backplane);
//
// A lost Redis connection is made again every second; the reader carries on from the last message
// it heard, and messages published meanwhile, or sent but not taken when the connection went, wait
// in order (a bounded number of them) and go once it is back.
class RedisBackplane : public signalr::Backplane, public std::enable_shared_from_this<RedisBackplane> {
public:
    // "redis://host:port"; nothing when the address is not one.
    static std::shared_ptr<RedisBackplane> Open(boost::asio::any_io_executor executor,
                                                const std::string& address, LogSink log,
                                                std::string stream = "brivane:hub");
    RedisBackplane(boost::asio::any_io_executor executor, std::string host, int port, LogSink log,
                   std::string stream);
    ~RedisBackplane() override;

    // Both connections are up and the reader knows where the stream stands.
    bool ready() const { return m_ready; }

    void Start(Deliver deliver) override;
    void Publish(signalr::BackplaneMessage message) override;
    std::uint64_t Position() const override { return m_position; }
    void Since(std::uint64_t id, Recent recent) override;
    void Stop() override;

    // The stream's "ms-seq" id as one number, and back.
    static std::optional<std::uint64_t> ParseId(std::string_view text);
    static std::string IdText(std::uint64_t id);

private:
    void ConnectPublisher();
    void ConnectReader();
    void Retry(bool publisher);
    void Flush();
    void Read();
    std::optional<signalr::BackplaneMessage> Entry(const RedisReply& entry) const;

    boost::asio::any_io_executor m_executor;
    std::string m_host;
    int m_port;
    LogSink m_log;
    std::string m_stream;
    Deliver m_deliver;
    std::shared_ptr<RedisConnection> m_publisher;
    std::shared_ptr<RedisConnection> m_reader;
    boost::asio::steady_timer m_publisherRetry;
    boost::asio::steady_timer m_readerRetry;
    // What was published and Redis has not taken yet, in order; the first m_sending are sent.
    std::deque<std::vector<std::string>> m_outbox;
    std::size_t m_sending = 0;
    std::uint64_t m_position = 0;
    bool m_positioned = false;
    bool m_ready = false;
    bool m_stopped = false;
};

}  // namespace service::redis
