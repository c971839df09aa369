#include "service/Service.h"

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "service/ApiEndpoint.h"
#include "service/EventHub.h"
#include "service/KeyFile.h"
#include "service/MarketBook.h"
#include "service/RegistrationLimit.h"
#include "service/ResultWatch.h"
#include "service/Store.h"
#include "service/WorkerPool.h"
#include "service/http/HttpServer.h"
#include "service/redis/RedisBackplane.h"
#include "service/signalr/HubServer.h"

namespace service {

namespace asio = boost::asio;
using http::HttpExchange;
using http::Status;

namespace {

// How often the data file is checked for declared results: an announcement reaches clients at
// most this much after the declaration, and a check that finds nothing reads no table.
constexpr auto kResultWatchPeriod = std::chrono::milliseconds(100);
// The result watch waits its turn at the workers like one more client.
constexpr std::string_view kResultWatchClient = "result watch";
constexpr std::size_t kTokenKeyBytes = 32;
constexpr auto kBackplaneWait = std::chrono::seconds(5);
// How long a draining node goes on answering (503 to /probe) on connections a front keeps open.
constexpr std::chrono::milliseconds kDrainGrace(2000);
constexpr const char* kTokenKeyFile = "hub-token.key";

// "host:port", "[v6]:port"; "localhost" reads as the IPv4 loopback.
std::optional<asio::ip::tcp::endpoint> ParseListen(const std::string& listen) {
    auto colon = listen.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string host = listen.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host == "localhost") host = "127.0.0.1";
    unsigned port = 0;
    auto [end, ec] = std::from_chars(listen.data() + colon + 1, listen.data() + listen.size(), port);
    if (ec != std::errc() || end != listen.data() + listen.size() || port > 65535) return std::nullopt;
    boost::system::error_code error;
    auto address = asio::ip::make_address(host, error);
    if (error) return std::nullopt;
    return asio::ip::tcp::endpoint(address, static_cast<unsigned short>(port));
}

std::string ReadFile(const std::string& path, bool& ok) {
    std::ifstream file(path, std::ios::binary);
    ok = static_cast<bool>(file);
    return ok ? std::string(std::istreambuf_iterator<char>(file), {}) : std::string();
}

// Whose turn a request waits for, and whose registrations it counts to: the client's address,
// or for IPv6 its /64 network, which one host commonly has to itself.
std::string ClientOf(const asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    if (!address.is_v6()) return address.to_string();
    auto bytes = address.to_v6().to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return asio::ip::address_v6(bytes).to_string() + "/64";
}

// What the result watch found, read by a worker for the hub to announce.
struct ResultNews {
    std::vector<MarketView> markets;
    EventHub::Follows follows;
};

// The release package as a worker read it.
struct Package {
    bool found = false;
    std::string name;
    std::string bytes;
};

}  // namespace

struct Service::Impl {
    // What one worker thread uses, and only it.
    struct Worker {
        std::unique_ptr<Store> store;
        std::unique_ptr<MarketBook> markets;
        std::unique_ptr<ApiEndpoint> api;
    };

    Settings settings;
    std::string configuredPublicUrl;
    std::shared_ptr<const Clock> clock;
    LogSink log;
    std::shared_ptr<const PasswordHash> passwords;
    std::string error;
    std::unique_ptr<asio::io_context> io;
    std::unique_ptr<Store> store;
    std::unique_ptr<MarketBook> markets;
    std::shared_ptr<EventHub> events;
    std::unique_ptr<ResultWatch> watch;
    std::unique_ptr<asio::steady_timer> watchTimer;
    std::unique_ptr<RegistrationLimit> registrations;
    std::vector<Worker> workers;
    std::unique_ptr<WorkerPool> pool;
    std::shared_ptr<signalr::HubServer> hubs;
    std::shared_ptr<http::HttpServer> server;
    asio::ip::tcp::endpoint endpoint;
    std::thread thread;
    std::future<void> finished;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    bool running = false;

    asio::awaitable<void> Route(HttpExchange& exchange);
    // Who asks: the peer, or behind a front that TrustedProxies names, the address the front put
    // last in X-Forwarded-For. Anybody else's X-Forwarded-For is anybody's word and is ignored.
    asio::ip::address ClientAddress(const HttpExchange& exchange) const;
    asio::awaitable<void> Download(HttpExchange& exchange);
    // The key of the hub's tokens: the setting, which a farm's nodes share, else one kept beside
    // the data file so that clients resume their connections after a restart; in-memory data or
    // data on a server without the setting gets one for this run.
    engine::Result<std::string> TokenKey();
    // Connects the hub to the other nodes through the Backplane setting's Redis, waiting a few
    // seconds for it (the event loop runs here until then): a node that cannot reach its farm
    // does not start.
    engine::Result<void> JoinBackplane();
    // A connection of its own to the data.
    engine::Result<std::unique_ptr<Store>> OpenStore() const;
    void WatchResults();
    asio::awaitable<void> AnnounceResults();
    bool watching = false;  // on the I/O thread: until Stop
    bool draining = false;  // on the I/O thread: from Drain on
};

Service::Service(Settings settings, std::shared_ptr<const Clock> clock, LogSink log,
                 std::shared_ptr<const PasswordHash> passwords)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->settings = std::move(settings);
    m_impl->configuredPublicUrl = m_impl->settings.PublicUrl;
    m_impl->clock = clock ? std::move(clock) : std::make_shared<SystemClock>();
    if (!log) log = [](std::string_view line) { std::cerr << "brivane-service: " << line << '\n'; };
    // Workers log too; their lines go to the sink one at a time.
    m_impl->log = [sink = std::move(log), mutex = std::make_shared<std::mutex>()](std::string_view line) {
        std::lock_guard lock(*mutex);
        sink(line);
    };
    m_impl->passwords = passwords ? std::move(passwords) : std::make_shared<PasswordHash>();
}

Service::~Service() {
    Stop();
}

bool Service::Start() {
    Impl& s = *m_impl;
    if (s.running) return true;
    s.error = s.settings.Check().Error();
    auto endpoint = ParseListen(s.settings.Listen);
    if (s.error.empty() && !endpoint)
        s.error = "cannot listen on \"" + s.settings.Listen + "\": expected host:port";
    if (!s.error.empty()) return false;

    auto store = s.OpenStore();
    if (!store) {
        s.error = store.Error();
        return false;
    }
    s.store = std::move(*store);
    const int utcOffset = s.settings.UtcOffset();
    s.markets = std::make_unique<MarketBook>(*s.store, *s.clock, utcOffset);
    s.markets->Seed();
    auto tokenKey = s.TokenKey();
    if (!tokenKey) {
        s.error = tokenKey.Error();
        return false;
    }
    auto watched = s.OpenStore();
    if (!watched) {
        s.error = watched.Error();
        return false;
    }
    s.watch = std::make_unique<ResultWatch>(std::move(*watched), *s.clock, utcOffset);

    s.io = std::make_unique<asio::io_context>();
    s.hubs = std::make_shared<signalr::HubServer>(s.io->get_executor(), s.settings.Hub, std::move(*tokenKey));
    s.events = std::make_shared<EventHub>(*s.store, s.settings, s.log);
    s.hubs->AddHub(s.events);
    s.server = std::make_shared<http::HttpServer>(
        s.io->get_executor(),
        [impl = m_impl.get()](HttpExchange& exchange) { return impl->Route(exchange); });
    if (auto ec = s.server->Listen(*endpoint)) {
        s.error = "cannot listen on " + s.settings.Listen + ": " + ec.message();
        return false;
    }
    s.endpoint = s.server->LocalEndpoint();
    s.settings.PublicUrl = s.configuredPublicUrl.empty() ? url() : s.configuredPublicUrl;
    s.registrations = std::make_unique<RegistrationLimit>(s.settings.RegistrationsPerMinute);
    for (int i = 0; i < s.settings.WorkerCount(); ++i) {
        Impl::Worker worker;
        auto workerStore = s.OpenStore();
        if (!workerStore) {
            s.error = workerStore.Error();
            return false;
        }
        worker.store = std::move(*workerStore);
        worker.markets = std::make_unique<MarketBook>(*worker.store, *s.clock, utcOffset);
        worker.api = std::make_unique<ApiEndpoint>(*worker.store, *worker.markets, s.settings, *s.clock,
                                                   *s.passwords, *s.registrations, s.log);
        s.workers.push_back(std::move(worker));
    }
    s.pool = std::make_unique<WorkerPool>(s.workers.size());
    if (!s.settings.Backplane.empty()) {
        if (auto joined = s.JoinBackplane(); !joined) {
            s.error = joined.Error();
            return false;
        }
    }
    s.server->Start();
    s.watchTimer = std::make_unique<asio::steady_timer>(*s.io);
    s.watching = true;
    s.WatchResults();
    s.work.emplace(s.io->get_executor());
    std::promise<void> finished;
    s.finished = finished.get_future();
    s.thread = std::thread([&io = *s.io, finished = std::move(finished)]() mutable {
        io.run();
        finished.set_value();
    });
    s.running = true;
    return true;
}

void Service::Stop() {
    Impl& s = *m_impl;
    if (!s.running) return;
    s.running = false;
    // Transports get a moment to say goodbye (a WebSocket close, the end of a stream);
    // whatever is still going after it is cut off.
    asio::post(*s.io, [&] {
        s.watching = false;
        s.watchTimer->cancel();
        s.server->Stop();
        s.hubs->Stop();
        s.pool->Cancel();
        s.work.reset();
    });
    if (s.finished.wait_for(std::chrono::seconds(2)) != std::future_status::ready) s.io->stop();
    s.thread.join();
    s.work.reset();
    s.pool->Stop();
    // What was cut off goes with its event loop, closing its sockets.
    s.server.reset();
    s.hubs.reset();
    s.events.reset();
    s.watchTimer.reset();
    s.io.reset();
    s.watch.reset();
    s.pool.reset();
    s.workers.clear();
    s.registrations.reset();
    s.markets.reset();
    s.store.reset();
}

void Service::Drain() {
    Impl& s = *m_impl;
    if (!s.running) return;
    const std::chrono::duration<double> drainFor(s.settings.DrainSeconds);
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(drainFor);
    const auto grace =
        std::min(kDrainGrace, std::chrono::duration_cast<std::chrono::milliseconds>(drainFor / 2));
    std::promise<void> drained;
    auto done = drained.get_future();
    asio::co_spawn(
        *s.io,
        [&s, &drained, grace]() -> asio::awaitable<void> {
            s.draining = true;
            s.server->Drain();
            s.hubs->Drain();
            // Connections kept open by a front hear "503, Connection: close" to what they ask
            // for a moment; then those still idle are closed.
            asio::steady_timer pause(*s.io);
            pause.expires_after(grace);
            co_await pause.async_wait(asio::use_awaitable);
            s.server->CloseIdle();
            while (s.server->SessionCount() > 0 || s.hubs->TransportCount() > 0) {
                pause.expires_after(std::chrono::milliseconds(20));
                co_await pause.async_wait(asio::use_awaitable);
            }
            drained.set_value();
        },
        asio::detached);
    done.wait_until(deadline);
    Stop();
}

const std::string& Service::error() const {
    return m_impl->error;
}

std::string Service::host() const {
    auto address = m_impl->endpoint.address();
    return address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
}

unsigned short Service::port() const {
    return m_impl->endpoint.port();
}

std::string Service::url() const {
    return "http://" + host() + ":" + std::to_string(port());
}

engine::Result<std::string> Service::Impl::TokenKey() {
    if (!settings.HubTokenKey.empty()) return settings.HubTokenKey;
    if (settings.Database == ":memory:") return std::string();
    if (Database::IsServer(settings.Database)) {
        log("the hub's tokens are good for this run only: nodes that share the data should share "
            "HubTokenKey");
        return std::string();
    }
    auto folder = std::filesystem::path(settings.Database).parent_path();
    std::string path = (folder / kTokenKeyFile).string();
    auto key = KeyFile::GetOrCreate(path, kTokenKeyBytes);
    if (!key) return engine::Failure("cannot keep the hub's token key: " + key.Error());
    return key;
}

engine::Result<void> Service::Impl::JoinBackplane() {
    auto backplane = redis::RedisBackplane::Open(io->get_executor(), settings.Backplane, log);
    if (!backplane)
        return engine::Failure("the backplane must be a redis://host:port address (setting Backplane)");
    hubs->SetBackplane(backplane);
    auto until = std::chrono::steady_clock::now() + kBackplaneWait;
    while (!backplane->ready() && std::chrono::steady_clock::now() < until) {
        io->restart();
        io->run_for(std::chrono::milliseconds(20));
    }
    io->restart();
    if (!backplane->ready()) return engine::Failure("cannot reach the backplane at " + settings.Backplane);
    return {};
}

engine::Result<std::unique_ptr<Store>> Service::Impl::OpenStore() const {
    auto store = Store::Open(settings.Database);
    if (!store) return engine::Failure("cannot open data file " + settings.Database + ": " + store.Error());
    return store;
}

void Service::Impl::WatchResults() {
    if (!watching) return;
    watchTimer->expires_after(kResultWatchPeriod);
    watchTimer->async_wait([this](boost::system::error_code ec) {
        if (!ec) asio::co_spawn(*io, AnnounceResults(), asio::detached);
    });
}

asio::awaitable<void> Service::Impl::AnnounceResults() {
    // The watch writes (it declares the demo results) and the announcement reads: a worker does
    // both, one look at a time, while the hub goes on.
    auto gather = [this, users = events->ConnectedUsers()](std::size_t worker) {
        ResultNews news;
        auto changed = watch->Changed();
        if (changed.empty() || users.empty()) return news;
        news.markets = workers[worker].markets->List(0, changed);
        // Only whether each user follows the announced markets matters: one read per market, not
        // one per user (thousands of them on a busy node).
        for (std::int64_t user : users) news.follows[user];
        for (const auto& market : changed) {
            for (std::int64_t follower : workers[worker].store->Followers(market.Id)) {
                if (auto follows = news.follows.find(follower); follows != news.follows.end())
                    follows->second.insert(market.Id);
            }
        }
        return news;
    };
    ResultNews news = co_await pool->Run(kResultWatchClient, std::move(gather));
    if (!news.markets.empty()) events->AnnounceResults(news.markets, news.follows);
    WatchResults();
}

asio::awaitable<void> Service::Impl::Route(HttpExchange& exchange) {
    if (!exchange.valid()) {
        co_await exchange.Reply(Status::bad_request, "text/plain", "Malformed request target.");
        co_return;
    }
    const std::string& path = exchange.path();
    if (hubs->Handles(path)) {
        co_await hubs->Handle(exchange);
    } else if (path == settings.ApiPath) {
        if (exchange.request().method() != boost::beast::http::verb::post) {
            co_await exchange.Reply(Status::method_not_allowed, "text/plain", "POST the form field Data.");
        } else {
            std::string client = ClientOf(ClientAddress(exchange));
            auto handle = [this, client, form = std::move(exchange.request().body())](std::size_t worker) {
                return workers[worker].api->Handle(form, client);
            };
            std::string body = co_await pool->Run(client, std::move(handle));
            co_await exchange.Reply(Status::ok, "application/json; charset=utf-8", std::move(body));
        }
    } else if (path == "/probe") {
        // A front stops sending clients here once this says the node is going.
        if (draining) {
            co_await exchange.Reply(Status::service_unavailable, "text/plain", "Draining.");
        } else {
            co_await exchange.Reply(Status::no_content, "", "");
        }
    } else if (path == "/ip") {
        co_await exchange.Reply(Status::ok, "text/plain; charset=utf-8", ClientAddress(exchange).to_string());
    } else if (path.rfind("/download/", 0) == 0) {
        co_await Download(exchange);
    } else {
        co_await exchange.Reply(Status::not_found, "text/plain", "Not found.");
    }
}

asio::ip::address Service::Impl::ClientAddress(const HttpExchange& exchange) const {
    asio::ip::address peer = exchange.remoteAddress();
    if (peer.is_v6() && peer.to_v6().is_v4_mapped())
        peer = asio::ip::make_address_v4(asio::ip::v4_mapped, peer.to_v6());
    bool trusted = std::any_of(settings.TrustedProxies.begin(), settings.TrustedProxies.end(),
                               [&](const std::string& proxy) { return proxy == peer.to_string(); });
    if (!trusted) return peer;
    std::string_view forwarded;
    auto [first, last] = exchange.request().equal_range("X-Forwarded-For");
    for (auto field = first; field != last; ++field) forwarded = field->value();
    if (auto comma = forwarded.rfind(','); comma != std::string_view::npos)
        forwarded.remove_prefix(comma + 1);
    while (!forwarded.empty() && forwarded.front() == ' ') forwarded.remove_prefix(1);
    while (!forwarded.empty() && forwarded.back() == ' ') forwarded.remove_suffix(1);
    boost::system::error_code ec;
    auto client = asio::ip::make_address(forwarded, ec);
    return ec ? peer : client;
}

asio::awaitable<void> Service::Impl::Download(HttpExchange& exchange) {
    // Only the one release package is served, whatever name the address gives it: no part
    // of the request becomes a path.
    auto readPackage = [this](std::size_t worker) {
        AppConfig defaults;
        defaults.ReleasePackage = settings.Package;
        std::string path = workers[worker].store->LoadAppConfig(defaults).ReleasePackage;
        Package package;
        if (path.empty()) return package;
        package.bytes = ReadFile(path, package.found);
        package.name = std::filesystem::path(path).filename().string();
        return package;
    };
    std::string client = ClientOf(ClientAddress(exchange));
    Package package = co_await pool->Run(client, std::move(readPackage));
    if (!package.found) {
        co_await exchange.Reply(Status::not_found, "text/plain", "No release package.");
        co_return;
    }
    http::Response response{Status::ok, 11};
    response.set(boost::beast::http::field::content_type, "application/vnd.android.package-archive");
    std::erase_if(package.name,
                  [](unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c == 0x7f; });
    response.set(boost::beast::http::field::content_disposition,
                 "attachment; filename=\"" + package.name + "\"");
    response.body() = std::move(package.bytes);
    co_await exchange.Reply(std::move(response));
}

}  // namespace service
