// Declare to board, for bench/declare-to-board; never part of the test run.
//
//   bench_declare_to_board BIN_DIR [--runs N] [--restarts N]
//
// The reference service (BIN_DIR/service/brivane-service) and the app (BIN_DIR/app/brivane,
// headless) run as processes of their own on a fresh deployment in a temporary folder, the user
// following one market. Then:
//   declare: the admin command declares a new result of that market, N times; each time from
//            just before the command starts to the app's screen showing the result in its row.
//   restart: the service is killed (SIGKILL) and, with a result declared while it is down,
//            started again on the same port and data folder, N times; each time from the
//            service listening again to the app's screen showing that result.
// Prints each figure's min/median/max in ms; the last two lines are the summaries.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "service/Store.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* kMarket = "Sunrise Gold";
constexpr double kPatience = 30;  // seconds any one step may take before the run fails

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A process with its standard output read line by line.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
        int out[2];
        if (::pipe(out) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
    }
    ~Child() {
        Kill(SIGTERM);
        if (m_out >= 0) ::close(m_out);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The next line, or nothing when none came within `seconds` or the output ended.
    std::optional<std::string> Line(double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(seconds));
        for (;;) {
            if (auto end = m_buffer.find('\n'); end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || m_out < 0) return std::nullopt;
            pollfd fd{m_out, POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[65536];
            ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }
    // Reads until a line contains `text`; false when it did not come in time.
    bool WaitFor(const std::string& text, double seconds = kPatience) {
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(seconds));
        while (Clock::now() < deadline) {
            auto line = Line(std::chrono::duration<double>(deadline - Clock::now()).count());
            if (!line) return false;
            if (line->find(text) != std::string::npos) return true;
        }
        return false;
    }
    void Kill(int signal) {
        if (m_pid <= 0) return;
        ::kill(m_pid, signal);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    bool Started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

int Run(const std::vector<std::string>& argv) {
    pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

unsigned short FreePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

std::string RandomKey() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string key(32, ' ');
    for (char& c : key) c = kAlphabet[random() % (sizeof kAlphabet - 1)];
    return key;
}

struct Figures {
    std::string name;
    std::vector<double> ms;
    std::string Summary() const {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        char line[160];
        std::snprintf(line, sizeof line, "%s: min %.0f ms, median %.0f ms, max %.0f ms (%zu runs)",
                      name.c_str(), sorted.front(), sorted[sorted.size() / 2], sorted.back(), sorted.size());
        return line;
    }
};

int Fail(const std::string& what) {
    std::cerr << "bench_declare_to_board: " << what << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: bench_declare_to_board BIN_DIR [--runs N] [--restarts N]\n";
        return 2;
    }
    const std::string bin = argv[1];
    int runs = 20, restarts = 5;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::string(argv[i]) == "--restarts") restarts = std::max(1, std::atoi(argv[i + 1]));
    }
    const std::string serviceBin = bin + "/service/brivane-service", appBin = bin + "/app/brivane";

    const fs::path folder = fs::temp_directory_path() / ("brivane-declare-" + std::to_string(::getpid()));
    fs::create_directories(folder / "app");
    struct Cleanup {
        fs::path path;
        ~Cleanup() { fs::remove_all(path); }
    } cleanup{folder};

    // One deployment file for both, as a real one is.
    const unsigned short port = FreePort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    const std::string settings = (folder / "deployment.json").string();
    std::ofstream(settings) << "{\"serverAddress\":\"127.0.0.1:" << port << "\",\"IsAllowHttp\":true,"
                            << "\"BaseURL\":\"" << url << "/api/app\",\"API\":\"" << RandomKey()
                            << "\",\"GameServer\":\"" << RandomKey() << "\",\"ProbeURL\":\"" << url
                            << "/probe\",\"IpEchoURL\":\"" << url << "/ip\",\"Database\":\"service.db\"}";
    const std::vector<std::string> serviceArgs{serviceBin, "--settings", settings};
    auto declare = [&](const std::string& result) {
        return Run({serviceBin, "--settings", settings, "declare", kMarket, result});
    };
    // The widget tree, whose row labels are read below.
    const std::vector<std::string> appArgs{
        appBin, "--settings", settings, "--headless", "--dump-ui", "--data", (folder / "app").string()};

    auto service = std::make_unique<Child>(serviceArgs);
    if (!service->WaitFor("listening on")) return Fail("the service did not start");

    // A first run makes the guest user; then they follow the market.
    {
        Child app(appArgs);
        if (!app.WaitFor("TxtUpdated text=\"Updated ")) return Fail("the app did not reach its board");
    }
    {
        auto opened = service::Store::Open((folder / "service.db").string());
        if (!opened) return Fail(opened.Error());
        auto& store = *opened;
        // The app's guest is the service's first user.
        auto user = store->FindUser(1001);
        auto market = store->FindMarket(kMarket);
        if (!user || !market || !store->SetFollow(user->Id, market->Id, true)) return Fail("cannot follow");
    }

    Child app(appArgs);
    if (!app.WaitFor("TxtMarketName text=\"Sunrise\\nGold\""))
        return Fail("the board does not show the market");
    if (!app.WaitFor("TxtUpdated text=\"Updated ")) return Fail("the board was never confirmed");

    // Three digits: never a demo result, which has two.
    int next = 100;
    auto shown = [](int result) { return "TxtResultToday text=\"" + std::to_string(result) + "\""; };

    // Declarations come at any moment of the service's watch period: a pause of a random length
    // before each keeps them from all landing at one phase of it.
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pause(0, 199);
    Figures declared{"declare to board", {}};
    for (int i = 0; i < runs; ++i, ++next) {
        ::usleep(static_cast<useconds_t>(pause(random)) * 1000);
        const auto start = Clock::now();
        if (declare(std::to_string(next)) != 0) return Fail("the admin command failed");
        if (!app.WaitFor(shown(next))) return Fail("the declared result never showed");
        declared.ms.push_back(Ms(Clock::now() - start));
        std::cout << "declare " << i + 1 << ": " << declared.ms.back() << " ms\n";
    }

    Figures restarted{"service restart to board", {}};
    for (int i = 0; i < restarts; ++i, ++next) {
        service->Kill(SIGKILL);
        if (declare(std::to_string(next)) != 0) return Fail("the admin command failed");
        service = std::make_unique<Child>(serviceArgs);
        if (!service->WaitFor("listening on")) return Fail("the service did not start again");
        const auto back = Clock::now();
        if (!app.WaitFor(shown(next))) return Fail("the result declared while down never showed");
        restarted.ms.push_back(Ms(Clock::now() - back));
        std::cout << "restart " << i + 1 << ": " << restarted.ms.back() << " ms\n";
    }

    std::cout << declared.Summary() << '\n' << restarted.Summary() << '\n';
    return 0;
}
