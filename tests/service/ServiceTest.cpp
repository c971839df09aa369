#include "service/Service.h"

#include <gtest/gtest.h>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <sys/stat.h>
#include <boost/json/parse.hpp>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>

#include "tests/service/fixture/ServiceFixture.h"
#include "tests/service/support/HubTestClient.h"

namespace service {
namespace {

class ServiceTest : public testing::ServiceFixture {};

using namespace std::chrono_literals;

// A password hash whose digests wait until the test lets them go.
class HeldPasswordHash : public PasswordHash {
public:
    // True once a digest has begun (and waits).
    bool WaitUntilHeld() const {
        // The wait is bounded by kWait, so a digest that never begins gives false instead of a
        // hang. m_held is not reset, so a call made after the digest began returns at once.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, testing::kWait, [this] { return m_held; });
    }
    void Release() {
        // The flag stays set: digests that begin later pass straight through, and a second Release
        // changes nothing.
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

protected:
    // Runs on the thread that asked for the digest, which in the service is a worker, and so keeps
    // that worker occupied. The inner block ends before the real digest is computed, so the mutex
    // is not held during the slow work.
    std::string Digest(std::string_view password, std::string_view salt, int iterations) const override {
        {
            std::unique_lock lock(m_mutex);
            m_held = true;
            // One condition variable serves both directions: this wakes WaitUntilHeld, and Release
            // wakes the wait below. Each side checks its own flag, so a wake-up meant for the
            // other is ignored.
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
        }
        return PasswordHash::Digest(password, salt, iterations);
    }

private:
    // Digest is const but has to lock, signal and record that it began, hence the mutable members.
    // m_released is written only by the non-const Release.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable bool m_held = false;
    bool m_released = false;
};

TEST_F(ServiceTest, PortZeroPicksAFreeLoopbackPortAndReportsIt) {
    Start();
    EXPECT_NE(service->port(), 0);
    EXPECT_EQ(service->host(), "127.0.0.1");
    EXPECT_EQ(service->url(), "http://127.0.0.1:" + std::to_string(service->port()));
}

TEST_F(ServiceTest, ThePlainEndpointsAnswer) {
    Start();
    auto probe = http->Get("/probe");
    EXPECT_EQ(probe.status, 204u);
    EXPECT_EQ(probe.body, "");
    auto ip = http->Get("/ip");
    EXPECT_EQ(ip.status, 200u);
    EXPECT_EQ(ip.body, "127.0.0.1");
    EXPECT_EQ(http->Get("/nothing/here").status, 404u);
    EXPECT_EQ(http->Get("/download/Brivane%20Results.apk").status, 404u);  // no package configured
}

// What /ip answers to a request that names a forwarded client, raw from `source`.
std::string EchoedAddress(unsigned short port, const std::string& source, const std::string& forwarded) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    socket.open(boost::asio::ip::tcp::v4());
    // Binding before connecting fixes the source address the service sees; port 0 leaves the
    // choice of port to the system.
    socket.bind({boost::asio::ip::make_address(source), 0});
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    std::string request =
        "GET /ip HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: " + forwarded + "\r\nConnection: close\r\n\r\n";
    boost::asio::write(socket, boost::asio::buffer(request));
    std::string reply;
    boost::system::error_code ec;
    // The request asks for the connection to be closed, so the read runs until the service ends
    // it. That end arrives as an error code, taken in ec so that it does not throw.
    boost::asio::read(socket, boost::asio::dynamic_buffer(reply), ec);
    return reply.substr(reply.find("\r\n\r\n") + 4);
}

TEST_F(ServiceTest, OnlyATrustedFrontNamesTheClientItForwards) {
    settings.TrustedProxies = {"127.0.0.2"};
    Start();
    // The front appends the address it saw; what the client itself put before it is its word.
    EXPECT_EQ(EchoedAddress(service->port(), "127.0.0.2", "198.51.100.1, 203.0.113.9"), "203.0.113.9");
    // When the header holds no address, the front's own address is the answer.
    EXPECT_EQ(EchoedAddress(service->port(), "127.0.0.2", "not an address"), "127.0.0.2");
    EXPECT_EQ(EchoedAddress(service->port(), "127.0.0.3", "203.0.113.9"), "127.0.0.3");
}

TEST_F(ServiceTest, TheConfiguredPackageIsTheOnlyFileEverServed) {
    auto package = folder / "release.apk";
    std::ofstream(package) << "the package";
    std::ofstream(folder / "secret.txt") << "not for download";
    settings.Package = package.string();
    Start();
    // The name in the path does not choose the file. Even the encoded "../" and the name of a real
    // neighbour yield the package's bytes.
    for (std::string target :
         {"/download/release.apk", "/download/..%2Fsecret.txt", "/download/secret.txt"}) {
        auto reply = http->Get(target);
        EXPECT_EQ(reply.status, 200u) << target;
        EXPECT_EQ(reply.body, "the package") << target;
    }
}

TEST_F(ServiceTest, TheHubAnswersUnderTheClientsDoubleSlash) {
    Start();
    // connectionData is JSON, whose quotes and brackets have to be encoded to travel in a query.
    auto reply = http->Get("//signalr/negotiate?clientProtocol=1.5&connectionData=" +
                           testing::UrlEncode(R"([{"Name":"Event"}])"));
    ASSERT_EQ(reply.status, 200u);
    EXPECT_EQ(boost::json::parse(reply.body).at("ProtocolVersion"), "1.5");
    testing::HubTestClient client(io, service->port(), testing::TestTransport::LongPolling, "event",
                                  "//signalr");
    EXPECT_TRUE(client.Open());
}

TEST_F(ServiceTest, AnotherClientIsAnsweredWhileAWorkerIsHeldInsideAPasswordDigest) {
    auto hash = std::make_shared<HeldPasswordHash>();
    passwords = hash;
    // One worker will be stuck in the digest and the other must do the answering; with a single
    // worker the calls below would wait as well.
    settings.Workers = 2;
    Start();
    // The call blocks until the digest is released, so it runs on its own thread, with its own
    // io_context and client rather than sharing the fixture's.
    auto registration = std::async(std::launch::async, [this] {
        boost::asio::io_context guestIo;
        testing::TestHttp guest(guestIo, service->port(), "127.0.0.2");
        return Call(guest, "user-registration", GuestRegistration("device-held"));
    });
    // A failed ASSERT returns early, and the destructor of a future from std::async waits for its
    // thread. Declared after registration, this guard is destroyed before it and releases the
    // digest, so the test ends instead of hanging.
    struct ReleaseAtEnd {
        HeldPasswordHash& hash;
        ~ReleaseAtEnd() { hash.Release(); }
    } releaseAtEnd{*hash};
    ASSERT_TRUE(hash->WaitUntilHeld());

    EXPECT_TRUE(Call("authorize-app", {}).Status);
    EXPECT_EQ(http->Get("//signalr/negotiate?clientProtocol=1.5").status, 200u);
    // A zero wait only asks for the state: the registration is still pending, so both answers
    // above came while the digest was held.
    EXPECT_EQ(registration.wait_for(0s), std::future_status::timeout);
    hash->Release();
    EXPECT_TRUE(registration.get().Status);
}

TEST_F(ServiceTest, RegistrationsOverTheLimitOfOneAddressAreRefusedUntilItRefills) {
    settings.RegistrationsPerMinute = 2;
    Start();
    EXPECT_NE(RegisterGuest("device-a"), "");
    EXPECT_NE(RegisterGuest("device-b"), "");
    // device-a already registered and is refused just like the new device-c, so the limit counts
    // requests, not new accounts.
    for (std::string device : {"device-c", "device-a"}) {
        auto refused = Call("user-registration", GuestRegistration(device));
        EXPECT_FALSE(refused.Status) << device;
        EXPECT_EQ(refused.Message, "Too many registrations from this address. Try again in a minute.");
    }
    EXPECT_TRUE(Call("authorize-app", {}).Status);
    testing::TestHttp other(io, service->port(), "127.0.0.2");
    EXPECT_TRUE(Call(other, "user-registration", GuestRegistration("device-d")).Status);

    // Two a minute: one more after half a minute.
    clock->Advance(30s);
    EXPECT_TRUE(Call("user-registration", GuestRegistration("device-c")).Status);
    // device-c spent the single registration that half a minute gave back.
    EXPECT_FALSE(Call("user-registration", GuestRegistration("device-e")).Status);
}

TEST_F(ServiceTest, SettingsThatCannotWorkStopTheStartWithAReason) {
    struct Case {
        std::function<void(Settings&)> change;
        std::string reason;
    };
    for (const auto& c : std::vector<Case>{
             {[](Settings& s) { s.ApiKey = "too-short"; }, "API key"},
             {[](Settings& s) { s.GameServerKey.clear(); }, "game-server key"},
             {[](Settings& s) { s.Listen = "127.0.0.1"; }, "host:port"},
             {[](Settings& s) { s.Listen = "nowhere.invalid:80"; }, "host:port"},
             {[](Settings& s) { s.Database = "/no/such/folder/service.db"; }, "data file"},
             {[](Settings& s) { s.Workers = 1000; }, "workers"},
         }) {
        // Each case spoils one value in a fresh copy, so the reason found can only come from that
        // change. The .invalid domain is reserved and does not resolve.
        Settings changed = settings;
        c.change(changed);
        Service failing(changed, clock, [](std::string_view) {});
        EXPECT_FALSE(failing.Start());
        EXPECT_NE(failing.error().find(c.reason), std::string::npos) << failing.error();
        // The message may name the key but must not repeat its value.
        EXPECT_EQ(failing.error().find("too-short"), std::string::npos);
    }
}

TEST_F(ServiceTest, ATakenPortIsReported) {
    Start();
    Settings same = settings;
    // The first service was given a free port by the system, so its actual number has to be filled
    // in to make the two collide.
    same.Listen = "127.0.0.1:" + std::to_string(service->port());
    Service second(same, clock, [](std::string_view) {});
    EXPECT_FALSE(second.Start());
    EXPECT_NE(second.error().find("cannot listen"), std::string::npos);
}

TEST_F(ServiceTest, StopEndsLiveHubConnections) {
    Start();
    testing::HubTestClient client(io, service->port(), testing::TestTransport::WebSockets, "event");
    ASSERT_TRUE(client.Open());
    // The client reads while the service stops, as a real one would, to answer its close.
    auto stopping = std::async(std::launch::async, [this] { service->Stop(); });
    EXPECT_TRUE(client.WaitTransportClosed());
    // Stop has to return before the fixture takes the service apart.
    stopping.wait();
}

// A connection whose transport was lost while the service restarted resumes when the service
// kept its token key, as a server farm with a fixed machine key does; a key that was lost
// with the restart refuses it, as the classic server refuses another machine's tokens.
TEST_F(ServiceTest, TheHubsTokenKeyIsKeptBesideTheDataFileSoConnectionsResumeAfterARestart) {
    const auto keyFile = folder / "hub-token.key";
    struct Case {
        const char* name;
        std::function<void()> whileStopped;
        bool resumes;
    };
    for (const auto& c : std::vector<Case>{
             {"kept", [] {}, true},
             {"damaged", [&] { std::ofstream(keyFile, std::ios::trunc) << "short"; }, false},
             {"deleted", [&] { std::filesystem::remove(keyFile); }, false},
         }) {
        SCOPED_TRACE(c.name);
        // The previous round left a fixed port here; each round begins again on a free one.
        settings.Listen = "127.0.0.1:0";
        Start();
        struct stat st {};
        ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
        // The mask drops the file type bits and keeps the permissions: the owner alone may read
        // and write the key.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 32);

        testing::HubTestClient client(io, service->port(), testing::TestTransport::WebSockets, "event");
        ASSERT_TRUE(client.Open());
        client.DropTransport();
        // The client reconnects to the port it knew, so the restarted service must listen on that
        // same port.
        settings.Listen = "127.0.0.1:" + std::to_string(service->port());
        service->Stop();
        // The key file is changed between Stop and Start, so the next start is the first to meet
        // the change.
        c.whileStopped();
        Start();
        EXPECT_EQ(client.Reconnect(), c.resumes);
        // In the damaged round the file held five bytes and in the deleted round none existed; a
        // full 32-byte key is back after the start, though the old connection is refused.
        EXPECT_EQ(std::filesystem::file_size(keyFile), 32u);
        service->Stop();
    }
}

}  // namespace
}  // namespace service
