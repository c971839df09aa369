// Load on a farm of the reference service, through its front (bench/farm starts the farm with
// scripts/farm and runs this inside it).
//
//     bench_farm announce --url http://127.0.0.1:7080 --node FARM_DIR/node-1.json
//                         [--connections 6000] [--users 1000] [--runs 3]
//     bench_farm api --url http://127.0.0.1:7080 --node FARM_DIR/node-1.json
//                    [--users 1000] [--seconds 10] [--concurrency 64] [--threads 4]
//
// announce: registers the users, opens the hub connections (WebSockets, each with a user
// connected into the lobby), then declares a result with the admin command and times until every
// connection has heard the announcement; once a run.
// api: "market-list" for the users in turn, as fast as the front answers, for a while.
//
// The keys come from the node's settings file; the service program is the one next to it in the
// build (BRIVANE_SERVICE, else build/service/brivane-service).
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json/parse.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/ApiForm.h"
#include "net/wire/Actor.h"
#include "net/wire/Json.h"

namespace {

using bench::ApiForm;
using bench::ApiReply;
using bench::UrlEncode;

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace json = boost::json;
using Clock = std::chrono::steady_clock;
// Each await made with this gives back a tuple that starts with the error code, so a refused
// connection or a closed socket is a value to test and not an exception that ends the coroutine.
constexpr auto kNoThrow = asio::as_tuple(asio::use_awaitable);
// Already percent-encoded, since it is joined to the query strings as it stands.
const std::string kHubData = "%5B%7B%22name%22%3A%22event%22%7D%5D";  // [{"name":"event"}]

// The defaults hold for any option not given. The two keys have none: Parse takes them from the
// settings file named by `node`.
struct Options {
    std::string mode, host = "127.0.0.1", node;
    unsigned short port = 5080;
    int connections = 6000, users = 1000, runs = 3, seconds = 10, concurrency = 64, threads = 4;
    std::string apiKey, gameKey;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes the values by copy because it sorts them. The median is the element at size / 2, so of
// four values it is the third. Nothing is printed when there are no values, as front() and back()
// need at least one.
void Summary(const char* what, std::vector<double> values, const char* unit) {
    std::sort(values.begin(), values.end());
    if (values.empty()) return;
    std::printf("%s: min %.1f  median %.1f  max %.1f %s (%zu runs)\n", what, values.front(),
                values[values.size() / 2], values.back(), unit, values.size());
}

// One request on a kept-alive connection (opened again when the front closed it).
class Http {
public:
    // Opens nothing yet: the first Send connects.
    Http(asio::any_io_executor executor, asio::ip::tcp::endpoint endpoint)
        : m_executor(executor), m_endpoint(endpoint) {}

    // Gives the body of a 200 reply, and nothing for any other status or after three failed
    // attempts. A kept connection may have been closed by the other end since the last call. That
    // shows only as a failed write or read, so the next attempt connects anew and sends the same
    // request again.
    asio::awaitable<std::optional<std::string>> Send(bhttp::verb verb, const std::string& target,
                                                     std::string body = {}) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!m_stream) {
                m_stream.emplace(m_executor);
                auto [ec] = co_await m_stream->async_connect(m_endpoint, kNoThrow);
                if (ec) {
                    m_stream.reset();
                    // A refused connection uses up one of the three attempts.
                    continue;
                }
            }
            // 11 is HTTP/1.1, where a connection stays open unless one side says otherwise.
            bhttp::request<bhttp::string_body> request{verb, target, 11};
            request.set(bhttp::field::host, "farm");
            if (verb == bhttp::verb::post)
                request.set(bhttp::field::content_type, "application/x-www-form-urlencoded");
            request.body() = body;
            // Sets the Content-Length from the body, so it has to follow the body's assignment.
            request.prepare_payload();
            // One deadline for the write and the read together, set afresh at each attempt. When
            // it passes, the pending operation fails with an error and is handled like a lost
            // connection.
            m_stream->expires_after(std::chrono::seconds(60));
            auto [writeError, written] = co_await bhttp::async_write(*m_stream, request, kNoThrow);
            bhttp::response<bhttp::string_body> response;
            // Stays "no error" when the write failed and no read was tried, so the test below
            // needs both codes.
            boost::system::error_code readError;
            if (!writeError)
                std::tie(readError, std::ignore) =
                    co_await bhttp::async_read(*m_stream, m_buffer, response, kNoThrow);
            if (writeError || readError) {
                m_stream.reset();
                // Bytes left from a broken reply would otherwise be read as the start of the next
                // reply, on the new connection.
                m_buffer.clear();
                continue;
            }
            // Dropped before the status is looked at, so that a refusal that also closes the
            // connection leaves no dead stream for the next call.
            if (!response.keep_alive()) m_stream.reset();
            // A reply with another status is an answer, not a broken connection, and is not tried
            // again.
            if (response.result() != bhttp::status::ok) co_return std::nullopt;
            co_return std::move(response.body());
        }
        co_return std::nullopt;
    }

private:
    asio::any_io_executor m_executor;
    asio::ip::tcp::endpoint m_endpoint;
    std::optional<beast::tcp_stream> m_stream;
    // Belongs to the connection and not to one call, since a read may take in more bytes than the
    // reply it was made for.
    beast::flat_buffer m_buffer;
};

// Registers `count` guests through the front, `lanes` at a time; their user ids.
std::vector<std::string> RegisterUsers(const Options& options, asio::ip::tcp::endpoint front) {
    asio::io_context io;
    // The lanes share this list and the counter below without a lock: one thread runs them all,
    // and they change places only at a co_await.
    std::vector<std::string> users;
    int next = 0;
    // Keeps the device names apart from those of earlier runs against the same farm.
    const std::string stamp = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    // Each lane has its own connection and one request under way, so at most 32 registrations are
    // in flight.
    for (int lane = 0; lane < 32; ++lane) {
        asio::co_spawn(
            io,
            [&]() -> asio::awaitable<void> {
                Http http(io.get_executor(), front);
                while (next < options.users) {
                    // No co_await stands between the loop's test and this increment, so no two
                    // lanes take the same number and none goes past the count asked for.
                    std::string device = "bench-" + stamp + "-" + std::to_string(next++);
                    wire::OrderedMap<std::string> registration{
                        {"MobileNo", ""},     {"LoginId", device},  {"UName", ""},       {"Otp", "7395"},
                        {"Password", device}, {"RegType", "GUEST"}, {"SocialId", device}};
                    std::string form = ApiForm("user-registration", registration, options.apiKey);
                    auto body = co_await http.Send(bhttp::verb::post, "/api/app", std::move(form));
                    auto reply = ApiReply(body, options.apiKey);
                    // A failed registration is passed over and its number not used again, so the
                    // list can be shorter than asked for. Its order is that in which the replies
                    // came.
                    if (!reply) continue;
                    auto data = wire::Deserialize<wire::OrderedMap<std::string>>(reply->Data);
                    if (data && data->Get("UserId")) users.push_back(*data->Get("UserId"));
                }
            },
            asio::detached);
    }
    // Returns when the last lane has ended, which is what lets the lanes hold references to the
    // locals here.
    io.run();
    return users;
}

// -- announce ------------------------------------------------------------------------------

struct HubClient {
    // Empty until OpenHub has an executor to build it with.
    std::optional<beast::websocket::stream<beast::tcp_stream>> socket;
    bool connected = false;  // its user is in the lobby
    std::optional<Clock::time_point> heard;
};

// Negotiates over HTTP, opens the WebSocket with the token received, confirms the start over HTTP,
// sends the user's ConnectUser call, then listens until the socket ends. The caller has added one
// to `opening` beforehand, and each way through takes it off exactly once: at an early failure,
// when OnConnectUser arrives, or after the loop if it never did. A missed or doubled one would
// upset the limit on connections opened at once. All the references must outlive the coroutine.
asio::awaitable<void> OpenHub(const Options& options, asio::ip::tcp::endpoint front, HubClient& client,
                              const std::string& userId, int& opening) {
    auto executor = co_await asio::this_coro::executor;
    // Closed once the connection has started, as a phone's would be.
    auto http = std::make_unique<Http>(executor, front);
    auto negotiation = co_await http->Send(
        bhttp::verb::get, "/signalr/negotiate?clientProtocol=1.5&connectionData=" + kHubData);
    boost::system::error_code ec;
    // With no reply this is a null value, which the test below refuses along with bad JSON.
    auto parsed = negotiation ? json::parse(*negotiation, ec) : json::value();
    if (!negotiation || ec || !parsed.is_object()) {
        --opening;
        co_return;
    }
    std::string token(parsed.at("ConnectionToken").as_string());
    std::string query = "?transport=webSockets&clientProtocol=1.5&connectionToken=" + UrlEncode(token) +
                        "&connectionData=" + kHubData;
    client.socket.emplace(executor);
    auto& ws = *client.socket;
    auto [connectError] = co_await beast::get_lowest_layer(ws).async_connect(front, kNoThrow);
    if (!connectError)
        std::tie(connectError) = co_await ws.async_handshake("farm", "/signalr/connect" + query, kNoThrow);
    if (connectError) {
        --opening;
        co_return;
    }
    // The read loop may wait a long time for the next frame, so the TCP layer has no deadline.
    beast::get_lowest_layer(ws).expires_never();
    beast::flat_buffer buffer;
    auto [initError, initBytes] = co_await ws.async_read(buffer, kNoThrow);  // {"C":..,"S":1,"M":[]}
    // async_read appends to the buffer. It is emptied after each message so that the search below
    // sees one frame at a time.
    buffer.clear();
    // The start request is sent only if the first frame came.
    bool started = !initError && co_await http->Send(bhttp::verb::get, "/signalr/start" + query);
    // Gives back a descriptor for each client: 6000 hub connections then hold 6000 sockets and not
    // 12000. It stands before the test so that a failed start frees it too.
    http.reset();
    if (!started) {
        --opening;
        co_return;
    }
    Actor actor;
    actor.UserId = userId;
    // The encrypted actor can go between the quotes unescaped, as Base64 has neither quotes nor
    // backslashes.
    std::string call = R"({"H":"Event","M":"ConnectUser","A":[")" +
                       *Encrypt::ToEncrypt(wire::Serialize(actor), options.gameKey) + R"("],"I":"0"})";
    auto [writeError, written] = co_await ws.async_write(asio::buffer(call), kNoThrow);
    if (writeError) {
        --opening;
        co_return;
    }
    // Reads until the socket ends: the user's connection, then announcements.
    for (;;) {
        auto [readError, bytes] = co_await ws.async_read(buffer, kNoThrow);
        if (readError) break;
        // A view into the buffer, good only until the clear() at the end of the loop.
        std::string_view frame(static_cast<const char*>(buffer.cdata().data()), buffer.size());
        // Testing `connected` first keeps a second OnConnectUser from taking another one off
        // `opening`.
        if (!client.connected && frame.find("\"M\":\"OnConnectUser\"") != std::string_view::npos) {
            client.connected = true;
            --opening;
        }
        // Only the first broadcast since Announce last reset `heard` is timed.
        if (!client.heard && frame.find("\"M\":\"OnPublicBroadcast\"") != std::string_view::npos)
            client.heard = Clock::now();
        buffer.clear();
    }
    // The socket ended before the user was in the lobby, so its place among those opening is still
    // to be given back.
    if (!client.connected) --opening;
    // Takes a lost connection out of the counts of later runs.
    client.connected = false;
}

std::string ServiceProgram() {
    if (const char* program = std::getenv("BRIVANE_SERVICE")) return program;
    return "build/service/brivane-service";
}

// Only this thread runs the io_context, in short slices between looks at the clock and the counts,
// so the clients' fields need no lock. The exit code tells whether there were users to connect;
// how many connections heard each announcement is printed.
int Announce(const Options& options, asio::ip::tcp::endpoint front) {
    auto users = RegisterUsers(options, front);
    std::printf("%zu users registered\n", users.size());
    if (users.empty()) return 1;
    asio::io_context io;
    // Made at full size and not resized afterwards, since each OpenHub keeps a reference to its
    // element.
    std::vector<HubClient> clients(options.connections);
    int opening = 0, next = 0;
    // Opened 200 at a time, as phones arrive.
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            asio::steady_timer pause(io);
            while (next < options.connections) {
                if (opening >= 200) {
                    pause.expires_after(std::chrono::milliseconds(5));
                    co_await pause.async_wait(asio::use_awaitable);
                    continue;
                }
                ++opening;
                int i = next++;
                // Users are shared out in turn: with 6000 connections and 1000 users, connection
                // 1000 is user 0 again and each user has six.
                asio::co_spawn(io, OpenHub(options, front, clients[i], users[i % users.size()], opening),
                               asio::detached);
            }
        },
        asio::detached);
    auto setupStart = Clock::now();
    // Connections that fail or hang do not hold up the bench for more than about 120 seconds; the
    // runs go on with those that are open.
    while ((next < options.connections || opening > 0) &&
           Clock::now() - setupStart < std::chrono::seconds(120))
        io.run_for(std::chrono::milliseconds(50));
    // Counted once, as the number each run waits for.
    auto connected =
        std::count_if(clients.begin(), clients.end(), [](const HubClient& c) { return c.connected; });
    std::printf("%ld of %d hub connections open with their users, in %.1f s\n", static_cast<long>(connected),
                options.connections, Ms(Clock::now() - setupStart) / 1000);

    const char* markets[] = {"Morning Star", "Sunrise Gold", "Silver Bay", "Harbor Day", "Lotus Noon"};
    std::vector<double> lasts, medians;
    for (int run = 0; run < options.runs; ++run) {
        // Before the command starts: OpenHub leaves a time that is already set alone, so an old
        // one would pass for this run's.
        for (auto& client : clients) client.heard.reset();
        // The admin command on its own thread, so that the announcement is heard meanwhile.
        std::string command = ServiceProgram() + " --settings '" + options.node + "' declare '" +
                              markets[run % std::size(markets)] + "' " + std::to_string(10 + run) +
                              " >/dev/null";
        // Taken before the command starts, so its own start-up is part of every time.
        auto declared = Clock::now();
        std::atomic<bool> done{false};
        std::thread admin([&] {
            if (std::system(command.c_str()) != 0) std::fprintf(stderr, "the declare command failed\n");
            done = true;
        });
        auto heard = [&] {
            return std::count_if(clients.begin(), clients.end(),
                                 [](const HubClient& c) { return c.connected && c.heard; });
        };
        // The 5 ms slices only decide how soon the loop sees that it is done; the times themselves
        // are taken in OpenHub as frames arrive. If a connection is lost after the count, the
        // total cannot be reached and the 30 seconds end the wait.
        while ((!done || heard() < connected) && Clock::now() - declared < std::chrono::seconds(30))
            io.run_for(std::chrono::milliseconds(5));
        admin.join();
        std::vector<double> times;
        for (const auto& client : clients) {
            if (client.connected && client.heard) times.push_back(Ms(*client.heard - declared));
        }
        std::sort(times.begin(), times.end());
        std::printf(
            "run %d: %zu of %ld heard it; first %.0f ms, median %.0f ms, last %.0f ms after the command "
            "began\n",
            run + 1, times.size(), static_cast<long>(connected), times.empty() ? 0 : times.front(),
            times.empty() ? 0 : times[times.size() / 2], times.empty() ? 0 : times.back());
        // A run that nobody heard adds nothing, so the summaries may show fewer runs than were
        // asked for.
        if (!times.empty()) {
            lasts.push_back(times.back());
            medians.push_back(times[times.size() / 2]);
        }
        // The next declaration only once this one is quiet.
        auto settle = Clock::now();
        // The io_context keeps running here so that late frames are read now, and not after the
        // next reset, where they would count as hearing the next announcement.
        while (Clock::now() - settle < std::chrono::milliseconds(500))
            io.run_for(std::chrono::milliseconds(20));
    }
    Summary("until the last connection heard it", lasts, "ms");
    Summary("until half had heard it", medians, "ms");
    return 0;
}

// -- api -------------------------------------------------------------------------------------

int Api(const Options& options, asio::ip::tcp::endpoint front) {
    auto users = RegisterUsers(options, front);
    std::printf("%zu users registered\n", users.size());
    if (users.empty()) return 1;
    std::atomic<long> answered{0}, failed{0};
    std::atomic<std::size_t> nextUser{0};
    // Set after the registrations, so that they take none of the measured time.
    auto until = Clock::now() + std::chrono::seconds(options.seconds);
    std::vector<std::thread> threads;
    auto started = Clock::now();
    for (int t = 0; t < options.threads; ++t) {
        threads.emplace_back([&] {
            // Each thread has its own io_context and connections; the threads share only the
            // atomics and data that no longer changes.
            asio::io_context io;
            // 64 over 4 threads is 16 lanes each. The division drops any remainder: 10 over 4
            // gives 2 each, 8 in all.
            for (int lane = 0; lane < options.concurrency / options.threads; ++lane) {
                asio::co_spawn(
                    io,
                    [&]() -> asio::awaitable<void> {
                        Http http(io.get_executor(), front);
                        // Looked at only between requests, so one under way at the deadline is
                        // still finished and counted. The rate is therefore worked out from the
                        // time measured after the joins, not from the seconds asked for.
                        while (Clock::now() < until) {
                            const std::string& user = users[nextUser++ % users.size()];
                            wire::OrderedMap<std::string> params{{"UserId", user}};
                            std::string form = ApiForm("market-list", params, options.apiKey);
                            auto body = co_await http.Send(bhttp::verb::post, "/api/app", std::move(form));
                            auto reply = ApiReply(body, options.apiKey);
                            if (reply && reply->Status) {
                                ++answered;
                            } else {
                                ++failed;
                            }
                        }
                    },
                    asio::detached);
            }
            io.run();
        });
    }
    for (auto& thread : threads) thread.join();
    double seconds = Ms(Clock::now() - started) / 1000;
    std::printf("market-list: %ld answered, %ld failed in %.1f s: %.0f per second\n", answered.load(),
                failed.load(), seconds, answered / seconds);
    // Whole-number division: 250 answers allow 2 failures, and below 100 answers a single failure
    // gives exit code 1.
    return failed > answered / 100 ? 1 : 0;
}

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    if (argc < 2) return std::nullopt;
    options.mode = argv[1];
    // Options are read as pairs of name and value, so a last name without a value is passed over.
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string name = argv[i], value = argv[i + 1];
        if (name == "--url") {
            auto hostStart = value.find("//");
            auto colon = value.rfind(':');
            if (hostStart == std::string::npos || colon == std::string::npos || colon < hostStart)
                return std::nullopt;
            options.host = value.substr(hostStart + 2, colon - hostStart - 2);
            options.port = static_cast<unsigned short>(std::stoi(value.substr(colon + 1)));
        } else if (name == "--node") {
            options.node = value;
        } else if (name == "--connections") {
            options.connections = std::stoi(value);
        } else if (name == "--users") {
            options.users = std::stoi(value);
        } else if (name == "--runs") {
            options.runs = std::stoi(value);
        } else if (name == "--seconds") {
            options.seconds = std::stoi(value);
        } else if (name == "--concurrency") {
            options.concurrency = std::stoi(value);
        } else if (name == "--threads") {
            options.threads = std::stoi(value);
        } else {
            return std::nullopt;
        }
    }
    std::ifstream file(options.node);
    std::stringstream text;
    text << file.rdbuf();
    boost::system::error_code ec;
    // A settings file that cannot be read leaves the text empty, which is not valid JSON, so it
    // ends in the usage message as a wrong option does.
    auto settings = json::parse(text.str(), ec);
    if (ec || !settings.is_object()) return std::nullopt;
    options.apiKey = std::string(settings.at("API").as_string());
    options.gameKey = std::string(settings.at("GameServer").as_string());
    if (options.mode != "announce" && options.mode != "api") return std::nullopt;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    auto options = Parse(argc, argv);
    if (!options) {
        std::cerr
            << "usage: bench_farm announce|api --url http://HOST:PORT --node NODE.json [--connections N] "
               "[--users N] [--runs N] [--seconds N] [--concurrency N] [--threads N]\n";
        return 2;
    }
    // Every hub connection is a descriptor here.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        // A process may raise its soft limit as far as the hard one without special rights.
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // make_address reads only a numeric address; it looks up no host names.
    asio::ip::tcp::endpoint front(asio::ip::make_address(options->host), options->port);
    return options->mode == "announce" ? Announce(*options, front) : Api(*options, front);
}
