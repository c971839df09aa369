#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "tests/service/fixture/ServiceFixture.h"
#include "tests/service/support/HubTestClient.h"

extern char** environ;

namespace service {
namespace {

using testing::HubTestClient;
using testing::TestHttp;
using testing::TestTransport;

// brivane-service as its own process, on a data folder of its own, as a farm's node runs.
class DrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        folder = std::filesystem::temp_directory_path() / ("brivane-drain-" + std::to_string(random()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "settings.json")
            << R"({"Listen": "127.0.0.1:0", "API": ")" << testing::kApiKey << R"(", "GameServer": ")"
            << testing::kGameKey << R"(", "Database": "service.db", "DrainSeconds": 10})";
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string settings = (folder / "settings.json").string();
        std::vector<std::string> args{BRIVANE_SERVICE_EXECUTABLE, "--settings", settings};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // "listening on http://127.0.0.1:PORT"
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        auto colon = line.rfind(':');
        ASSERT_NE(colon, std::string::npos) << line;
        port = static_cast<unsigned short>(std::stoi(line.substr(colon + 1)));
    }
    void TearDown() override {
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // The exit code, or nothing while it still runs after `limit`.
    std::optional<int> WaitForExit(std::chrono::seconds limit) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    std::filesystem::path folder;
    pid_t pid = 0;
    bool exited = false;
    unsigned short port = 0;
    boost::asio::io_context io;
};

TEST_F(DrainTest, SigtermEndsTheHubsClientsCleanlyRefusesNewOnesAndExits) {
    TestHttp front(io, port);  // a front's kept-alive connection, probing
    ASSERT_EQ(front.Get("/probe").status, 204u);
    HubTestClient hub(io, port, TestTransport::WebSockets, "event", "/signalr");
    ASSERT_TRUE(hub.Open());

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    // Its client is told to go: the WebSocket closes with the closing handshake.
    EXPECT_TRUE(hub.WaitTransportClosed());
    // The front hears it is going, on the connection it keeps, which then closes.
    auto probe = front.Get("/probe");
    EXPECT_EQ(probe.status, 503u);
    EXPECT_EQ(probe.headers[boost::beast::http::field::connection], "close");
    // Nobody new gets in.
    TestHttp newcomer(io, port);
    EXPECT_EQ(
        newcomer
            .Get("/signalr/negotiate?clientProtocol=1.5&connectionData=%5B%7B%22name%22%3A%22event%22%7D%5D")
            .status,
        0u);
    // It ends well before the drain's limit: nothing was under way.
    EXPECT_EQ(WaitForExit(std::chrono::seconds(8)), 0);
}

}  // namespace
}  // namespace service
