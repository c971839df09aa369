// The hub end of bench/push-path: the reference service's classic SignalR server with a hub
// "Event" that pushes results the way the service announces them ("OnPublicBroadcast", one
// market result enciphered under the game-server key), on command, to every connection.
//
//     bench_push_hub              prints "listening on http://HOST:PORT key KEY"
//
// Then reads commands on standard input, one a line, and answers each on standard output:
//     connections N         waits until N connections are started, then "ready"
//     latency COUNT GAP_US  COUNT pushes, GAP_US microseconds apart: a line "S SEQ NS" for each
//                           (the monotonic clock just before the push), then "sent"
//     burst COUNT           COUNT pushes back to back: "B FIRST_NS LAST_NS", then "sent"
// The pushes are enciphered before the clock is read, so that what is timed is the send.
#include <openssl/rand.h>
#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/wire/BroadcastDataModel.h"
#include "net/wire/Encrypt.h"
#include "net/wire/Json.h"
#include "records/Broadcast.h"
#include "records/MarketModel.h"
#include "service/http/HttpServer.h"
#include "service/signalr/Hub.h"
#include "service/signalr/HubServer.h"

namespace {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

long long Nanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

class PushHub : public service::signalr::Hub {
public:
    PushHub() : Hub("Event") {}

    void OnConnected(const std::string&) override { ++connections; }
    void OnReconnected(const std::string&) override { ++connections; }
    void OnDisconnected(const std::string&, bool) override { --connections; }

    void Push(const std::string& cipher) {
        Clients().All("OnPublicBroadcast", boost::json::array{cipher.c_str()});
    }

    int connections = 0;
};

// The push of result `seq`: what the service sends when a market's result is declared.
std::string Cipher(int seq, const std::string& key) {
    MarketModel market;
    market.MarketId = std::to_string(seq % 12 + 1);
    market.UserId = "1001";
    market.MarketName = "Morning Star";
    market.ResultTime = "09:30 AM";
    market.ResultToday = std::to_string(seq % 100);
    market.ResultPre = "56";
    market.HexColor = "#8E24AA";
    market.IsSubscribe = true;
    market.IsNew = true;
    BroadcastDataModel broadcast;
    broadcast.LobbyId = "Brivane";
    broadcast.Method = std::string(Broadcast::MARKET_RESULT);
    broadcast.Data = wire::ToJsonValue(market);
    return *Encrypt::ToEncrypt(wire::Serialize(broadcast), key);
}

std::string RandomKey() {
    unsigned char bytes[8];
    RAND_bytes(bytes, sizeof bytes);
    std::string key;
    for (unsigned char b : bytes) key += "0123456789abcdef"[b >> 4], key += "0123456789abcdef"[b & 15];
    return key;  // 16 characters: AES-128
}

constexpr std::size_t kPushesPerTurn = 8;

struct Bench {
    asio::io_context io;
    std::shared_ptr<PushHub> hub = std::make_shared<PushHub>();
    std::shared_ptr<service::signalr::HubServer> hubs;
    std::shared_ptr<service::http::HttpServer> server;
    std::string key = RandomKey();
    asio::steady_timer timer{io};

    void WhenConnections(int count) {
        if (hub->connections == count) {
            std::cout << "ready" << std::endl;
            return;
        }
        timer.expires_after(std::chrono::milliseconds(1));
        timer.async_wait([this, count](boost::system::error_code) { WhenConnections(count); });
    }

    void Latency(int count, int gapMicroseconds) {
        auto ciphers = std::make_shared<std::vector<std::string>>();
        for (int i = 0; i < count; ++i) ciphers->push_back(Cipher(i, key));
        auto sent = std::make_shared<std::vector<long long>>();
        auto start = Clock::now();
        auto step = std::make_shared<std::function<void(int)>>();
        *step = [this, ciphers, sent, start, gapMicroseconds, step](int i) {
            if (i == static_cast<int>(ciphers->size())) {
                std::ostringstream out;
                for (std::size_t s = 0; s < sent->size(); ++s) out << "S " << s << ' ' << (*sent)[s] << '\n';
                std::cout << out.str() << "sent" << std::endl;
                return;
            }
            sent->push_back(Nanoseconds());
            hub->Push((*ciphers)[i]);
            timer.expires_at(start +
                             std::chrono::microseconds(static_cast<long long>(gapMicroseconds) * (i + 1)));
            timer.async_wait([step, i](boost::system::error_code) { (*step)(i + 1); });
        };
        (*step)(0);
    }

    // A few pushes per turn of the hub's loop, so that its transport writes frames as it goes,
    // as a server does while results keep coming, instead of one frame of everything.
    void Burst(int count) {
        auto ciphers = std::make_shared<std::vector<std::string>>();
        for (int i = 0; i < count; ++i) ciphers->push_back(Cipher(i, key));
        auto first = std::make_shared<long long>(Nanoseconds());
        auto step = std::make_shared<std::function<void(std::size_t)>>();
        *step = [this, ciphers, first, step](std::size_t i) {
            if (i == ciphers->size()) {
                std::cout << "B " << *first << ' ' << Nanoseconds() << "\nsent" << std::endl;
                return;
            }
            const std::size_t end = std::min(ciphers->size(), i + kPushesPerTurn);
            for (; i < end; ++i) hub->Push((*ciphers)[i]);
            asio::post(io, [step, i] { (*step)(i); });
        };
        (*step)(0);
    }

    void Command(const std::string& line) {
        std::istringstream in(line);
        std::string word;
        int a = 0, b = 0;
        in >> word >> a >> b;
        if (word == "connections") return WhenConnections(a);
        if (word == "latency") return Latency(a, b);
        if (word == "burst") return Burst(a);
        std::cout << "unknown command" << std::endl;
    }
};

}  // namespace

int main() {
    Bench bench;
    service::signalr::HubServerSettings settings;
    // A client busy with the burst falls behind the hub; a buffer smaller than the burst would
    // drop the oldest pushes before they are sent, as a classic server does to a slow client.
    settings.MessageBufferSize = 1 << 20;
    bench.hubs = std::make_shared<service::signalr::HubServer>(bench.io.get_executor(), settings);
    bench.hubs->AddHub(bench.hub);
    bench.server = std::make_shared<service::http::HttpServer>(
        bench.io.get_executor(),
        [hubs = bench.hubs](service::http::HttpExchange& exchange) -> asio::awaitable<void> {
            if (exchange.valid() && hubs->Handles(exchange.path())) {
                co_await hubs->Handle(exchange);
            } else {
                co_await exchange.Reply(service::http::Status::not_found, "text/plain", "Not found.");
            }
        });
    if (auto ec = bench.server->Listen({asio::ip::make_address("127.0.0.1"), 0})) {
        std::cerr << "bench_push_hub: cannot listen: " << ec.message() << '\n';
        return 1;
    }
    bench.server->Start();
    const auto endpoint = bench.server->LocalEndpoint();
    std::cout << "listening on http://127.0.0.1:" << endpoint.port() << " key " << bench.key << std::endl;

    // Commands are read on a thread of their own and run on the hub's.
    auto work = asio::make_work_guard(bench.io);
    std::thread input([&] {
        for (std::string line; std::getline(std::cin, line);)
            asio::post(bench.io, [&bench, line] { bench.Command(line); });
        asio::post(bench.io, [&] {
            bench.server->Stop();
            bench.hubs->Stop();
            work.reset();
        });
    });
    bench.io.run();
    input.join();
    return 0;
}
