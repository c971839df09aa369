// A burst of guest registrations from one client address against the reference service, and
// meanwhile the two requests every other client starts with ("authorize-app" and the hub's
// negotiate) from another address, timed one after the other.
//
//     bench_service_burst [--requests 5000] [--concurrency 250] [--runs 3] [--limit N]
//
// Each run starts the service in this process on a fresh data file. The burst comes from
// 127.0.0.2 and the other client from 127.0.0.1, so that the service sees two addresses.
// --limit sets the service's registrations per minute per address (default: the service's own).
#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/ApiForm.h"
#include "net/wire/Json.h"
#include "service/Service.h"

namespace {

using bench::ApiForm;
using bench::ApiReply;
using bench::UrlEncode;

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using Clock = std::chrono::steady_clock;
// Makes an awaited operation hand back its error code as the first element of a tuple instead of
// throwing, so that a dropped connection is an ordinary result which Send and Open test.
constexpr auto kNoThrow = asio::as_tuple(asio::use_awaitable);

struct Options {
    int requests = 5000;
    // Must be at least 1, because it is the last lane to finish that ends the run.
    int concurrency = 250;
    int runs = 3;
    // Empty leaves the service's own setting alone, while a given 0 is passed on as a value.
    std::optional<int> limit;
};

// The generator is seeded once and shared by all calls without a lock. That holds because the
// calls come from the one thread that runs main and the client coroutines.
std::string RandomText(std::size_t length) {
    static std::mt19937_64 random{std::random_device{}()};
    const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string text(length, '0');
    for (char& c : text) c = digits[random() % 36];
    return text;
}

// One kept-alive connection from a chosen source address; reopened when the service closes it.
class Client {
public:
    // Opens nothing yet; the first Send connects, so the first latency of each client includes the
    // connect.
    Client(asio::any_io_executor executor, asio::ip::address source, asio::ip::tcp::endpoint service)
        : m_executor(executor), m_source(source), m_service(service) {}

    // The reply body, or nothing when no reply came.
    asio::awaitable<std::optional<std::string>> Send(bhttp::verb verb, const std::string& target,
                                                     std::string body) {
        // A kept-alive connection that the service has closed shows only as a write or read error,
        // so the request gets one more try on a new connection. A request whose reply was lost can
        // therefore reach the service twice.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!m_stream && !co_await Open()) co_return std::nullopt;
            bhttp::request<bhttp::string_body> request{verb, target, 11};
            request.set(bhttp::field::host, "127.0.0.1");
            if (verb == bhttp::verb::post)
                request.set(bhttp::field::content_type, "application/x-www-form-urlencoded");
            // Copied rather than moved, since the second attempt needs the body again.
            request.body() = body;
            // Derives the Content-Length from the body, so it has to come after the body is set.
            request.prepare_payload();
            // One deadline covers both the write and the read of this attempt, but not the connect
            // in Open, which runs on the bare socket.
            m_stream->expires_after(std::chrono::seconds(120));
            auto [writeError, written] = co_await bhttp::async_write(*m_stream, request, kNoThrow);
            bhttp::response<bhttp::string_body> response;
            boost::system::error_code readError;
            if (!writeError) {
                auto [ec, read] = co_await bhttp::async_read(*m_stream, m_buffer, response, kNoThrow);
                readError = ec;
            }
            if (writeError || readError) {
                // Both go together: bytes left over from the broken connection would otherwise be
                // parsed as the start of the next reply.
                m_stream.reset();
                m_buffer.clear();
                continue;
            }
            if (!response.keep_alive()) m_stream.reset();
            // The body is returned whatever the HTTP status; judging it is left to the caller.
            co_return std::move(response.body());
        }
        co_return std::nullopt;
    }

private:
    // Works on a plain socket because the source address has to be bound before connecting. The
    // stream is filled in only at the end, so a set m_stream means that a connect succeeded.
    asio::awaitable<bool> Open() {
        asio::ip::tcp::socket socket(m_executor);
        boost::system::error_code ec;
        socket.open(asio::ip::tcp::v4(), ec);
        // Port 0 lets the system pick a free port, so many lanes can share one source address.
        if (!ec) socket.bind({m_source, 0}, ec);
        if (ec) co_return false;
        auto [connectError] = co_await socket.async_connect(m_service, kNoThrow);
        if (connectError) co_return false;
        socket.set_option(asio::ip::tcp::no_delay(true), ec);
        m_stream.emplace(std::move(socket));
        co_return true;
    }

    asio::any_io_executor m_executor;
    asio::ip::address m_source;
    asio::ip::tcp::endpoint m_service;
    std::optional<beast::tcp_stream> m_stream;
    // Lives as long as the connection, not one reply, because a read may take in bytes beyond the
    // message it returns.
    beast::flat_buffer m_buffer;
};

// Nearest rank on a sorted copy: for 250 values and p 0.99, ceil(247.5) is 248, so the value at
// index 247 is returned. No values give 0. p must be above 0, as a rank of 0 would wrap round and
// be clamped to the largest value.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The sample lists differ in what they admit: burst has a latency for every registration, even a
// failed one, authorize only replies with a true Status, and negotiate any reply at all.
struct RunResult {
    double seconds = 0;
    int accepted = 0, refused = 0, failed = 0;
    std::vector<double> burst, authorize, negotiate;
};

RunResult RunOnce(const Options& options) {
    // A random name keeps one run's users out of the next run's data file.
    auto folder = std::filesystem::temp_directory_path() / ("brivane-burst-" + RandomText(8));
    std::filesystem::create_directories(folder);
    service::Settings settings;
    settings.ApiKey = RandomText(32);
    settings.GameServerKey = RandomText(16);
    settings.Database = (folder / "service.db").string();
    if (options.limit) settings.RegistrationsPerMinute = *options.limit;
    service::Service service(settings, nullptr, [](std::string_view) {});
    if (!service.Start()) {
        std::cerr << "cannot start the service: " << service.error() << "\n";
        std::exit(1);
    }
    // The port is asked for only after Start has succeeded.
    asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), service.port());
    const std::string& key = settings.ApiKey;

    asio::io_context io;
    RunResult result;
    // Plain variables are enough: all the coroutines run on the one thread inside io.run() and
    // switch only at a co_await. They hold these by reference, which works because io.run()
    // returns before the locals go.
    int next = 0, running = options.concurrency;
    bool burstDone = false;
    auto start = Clock::now();

    for (int lane = 0; lane < options.concurrency; ++lane) {
        asio::co_spawn(
            io,
            [&]() -> asio::awaitable<void> {
                Client client(io.get_executor(), asio::ip::make_address("127.0.0.2"), endpoint);
                // There is no co_await between the test and the increment, so the lanes together
                // send exactly the requested number. 5000 requests over 250 lanes is 20 each on
                // average, but a lane with quicker replies takes more.
                while (next < options.requests) {
                    ++next;
                    std::string device = RandomText(16);
                    std::string form = ApiForm("user-registration",
                                               {{"MobileNo", ""},
                                                {"LoginId", device},
                                                {"UName", ""},
                                                {"Otp", settings.GuestOtp},
                                                {"Password", device},
                                                {"RegType", "GUEST"},
                                                {"SocialId", device}},
                                               key);
                    // Taken after the form is built, so that work is not in the latency; reading
                    // the reply with ApiReply is.
                    auto sent = Clock::now();
                    auto reply =
                        ApiReply(co_await client.Send(bhttp::verb::post, settings.ApiPath, form), key);
                    result.burst.push_back(Ms(Clock::now() - sent));
                    if (!reply)
                        ++result.failed;
                    else if (reply->Status)
                        ++result.accepted;
                    else
                        ++result.refused;
                }
                // The last lane out stops the clock and tells the other client to finish.
                if (--running == 0) {
                    burstDone = true;
                    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
                }
            },
            asio::detached);
    }

    // The other client asks one thing at a time, as an app starting up would.
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            Client client(io.get_executor(), asio::ip::make_address("127.0.0.1"), endpoint);
            std::string authorize = ApiForm("authorize-app", {{"Width", "1080"}, {"Height", "2340"}}, key);
            std::string negotiate =
                "//signalr/negotiate?clientProtocol=1.5&connectionData=" + UrlEncode(R"([{"Name":"Event"}])");
            asio::steady_timer pause(io);
            // Tested once a round, so the round under way when the burst ends is completed and its
            // samples are kept.
            while (!burstDone) {
                auto sent = Clock::now();
                auto reply =
                    ApiReply(co_await client.Send(bhttp::verb::post, settings.ApiPath, authorize), key);
                // A request without a good reply leaves no sample, so the printed sample count
                // matters when reading the percentiles.
                if (reply && reply->Status) result.authorize.push_back(Ms(Clock::now() - sent));
                sent = Clock::now();
                if (co_await client.Send(bhttp::verb::get, negotiate, {}))
                    result.negotiate.push_back(Ms(Clock::now() - sent));
                // The pause keeps this client's own load small, at under 100 rounds a second.
                pause.expires_after(std::chrono::milliseconds(10));
                co_await pause.async_wait(kNoThrow);
            }
        },
        asio::detached);

    // Returns once every lane and the other client have ended; stopping the service sooner would
    // cut off requests still in flight.
    io.run();
    service.Stop();
    std::error_code ec;
    // Done after Stop, when the run is finished with the data file. The error code keeps a failed
    // removal from throwing away the result.
    std::filesystem::remove_all(folder, ec);
    return result;
}

// values must not be empty. The median is the upper of the middle two for an even count: of 4 runs
// it is the third smallest.
void PrintSummary(const char* name, std::vector<double> values, const char* unit) {
    std::sort(values.begin(), values.end());
    std::printf("%-34s min %9.2f  median %9.2f  max %9.2f %s\n", name, values.front(),
                values[values.size() / 2], values.back(), unit);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Arguments are read as name and value pairs, so a last name without a value is ignored. A
    // value that is not a number reads as 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        int value = std::atoi(argv[i + 1]);
        if (name == "--requests") {
            options.requests = value;
        } else if (name == "--concurrency") {
            options.concurrency = value;
        } else if (name == "--runs") {
            options.runs = value;
        } else if (name == "--limit") {
            options.limit = value;
        } else {
            std::cerr << "unknown option " << name << "\n";
            return 2;
        }
    }
    std::printf(
        "%d registrations, %d at a time, from 127.0.0.2; authorize-app and negotiate from 127.0.0.1\n",
        options.requests, options.concurrency);
    // One figure per run goes into each list, so the summary shows the spread between runs; its
    // p99 median is a median of the runs' p99s, not a percentile over all requests.
    std::vector<double> throughput, burstP50, burstP99, authorizeP50, authorizeP99, negotiateP50,
        negotiateP99;
    for (int run = 0; run < options.runs; ++run) {
        RunResult r = RunOnce(options);
        // Counts every request sent, refused and failed ones included: 5000 in 2.5 s is 2000 req/s
        // even if most were refused.
        double rate = options.requests / r.seconds;
        std::printf(
            "run %d: %.2f s, %.0f req/s (accepted %d, refused %d, failed %d); burst p50 %.1f p99 %.1f ms; "
            "authorize-app p50 %.2f p99 %.2f ms (%zu); negotiate p50 %.2f p99 %.2f ms (%zu)\n",
            run + 1, r.seconds, rate, r.accepted, r.refused, r.failed, Percentile(r.burst, 0.5),
            Percentile(r.burst, 0.99), Percentile(r.authorize, 0.5), Percentile(r.authorize, 0.99),
            r.authorize.size(), Percentile(r.negotiate, 0.5), Percentile(r.negotiate, 0.99),
            r.negotiate.size());
        throughput.push_back(rate);
        burstP50.push_back(Percentile(r.burst, 0.5));
        burstP99.push_back(Percentile(r.burst, 0.99));
        authorizeP50.push_back(Percentile(r.authorize, 0.5));
        authorizeP99.push_back(Percentile(r.authorize, 0.99));
        negotiateP50.push_back(Percentile(r.negotiate, 0.5));
        negotiateP99.push_back(Percentile(r.negotiate, 0.99));
    }
    PrintSummary("burst throughput", throughput, "req/s");
    PrintSummary("burst latency p50", burstP50, "ms");
    PrintSummary("burst latency p99", burstP99, "ms");
    PrintSummary("authorize-app p50 (other client)", authorizeP50, "ms");
    PrintSummary("authorize-app p99 (other client)", authorizeP99, "ms");
    PrintSummary("negotiate p50 (other client)", negotiateP50, "ms");
    PrintSummary("negotiate p99 (other client)", negotiateP99, "ms");
    return 0;
}
