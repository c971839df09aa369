#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct redisAsyncContext;

namespace service::redis {

// One reply as Redis sent it: a text (bulk or status), a number, nothing, an error, or a list.
struct RedisReply {
    enum class Kind { Text, Integer, Nil, Error, Array };
    Kind kind = Kind::Nil;
    std::string text;  // Text and Error
    long long integer = 0;
    std::vector<RedisReply> elements;
};

// A connection to a Redis server on the caller's Asio executor: hiredis's asynchronous API, its
// socket waited on by the executor (an Asio adapter for hiredis's event hooks), so that commands
// and replies run on the executor's thread like everything else there, no thread of its own.
// Commands are sent in the order given and their callbacks run in that order.
//
//     auto redis = std::make_shared<RedisConnection>(executor);
//     redis->Connect("127.0.0.1", 6379, [](bool ok) { ... });
//     redis->Command({"XADD", "hub", "*", "p", payload}, [](std::optional<RedisReply> reply) { ... });
//
// A command's callback gets nothing when the connection went before its reply came. OnClosed
// is called once when an open connection is lost.
class RedisConnection : public std::enable_shared_from_this<RedisConnection> {
public:
    using Callback = std::function<void(std::optional<RedisReply>)>;

    explicit RedisConnection(boost::asio::any_io_executor executor);
    ~RedisConnection();
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    // `done(true)` once connected, `done(false)` when it could not connect.
    void Connect(const std::string& host, int port, std::function<void(bool ok)> done);
    void Command(const std::vector<std::string>& args, Callback callback);
    // Ends the connection; OnClosed is not called.
    void Close();
    bool connected() const { return m_connected; }
    const std::string& error() const { return m_error; }

    std::function<void()> OnClosed;

private:
    struct Watch;
    static void OnConnect(const redisAsyncContext* context, int status);
    static void OnDisconnect(const redisAsyncContext* context, int status);
    static void OnReply(redisAsyncContext* context, void* reply, void* privdata);

    boost::asio::any_io_executor m_executor;
    redisAsyncContext* m_context = nullptr;
    std::function<void(bool)> m_onConnected;
    bool m_connected = false;
    std::string m_error;
};

}  // namespace service::redis
