/*
 * Checks the address lookup that DeviceManager starts by itself once the component exists. A
 * loopback server gives the answer, and the log tells the test when the lookup is over. The echo
 * address, engine and device profile are process-wide, so the fixture restores them around each
 * test.
 */
#include "net/DeviceManager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceProfile.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

class DeviceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::DeviceProfile::Reset();
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::DeviceProfile::Reset();
        DeviceManager::SetIpEchoURL("");
    }

    // Starts a lookup against `url` and waits until it has logged its outcome.
    DeviceManager* Lookup(const std::string& url) {
        // The address must be set before the component is added, because the component takes its
        // copy when it is made.
        DeviceManager::SetIpEchoURL(url);
        auto* lookup = engine::GameObject::Create("DeviceManager")->AddComponent<DeviceManager>();
        // If neither line appears in time the wait simply ends; the caller's own log checks then
        // fail.
        engine::Engine::PumpUntil(
            [&] { return log.Contains("IpAddress:::::") || log.Contains("Network adapter not responding"); },
            10);
        return lookup;
    }

    engine::LogCapture log;
};

TEST_F(DeviceManagerTest, StoresTheReplyAsReceived) {
    testsupport::LoopbackHttpServer echo;
    echo.Route("/ip", {.body = " 203.0.113.7\n"});
    DeviceManager* lookup = Lookup(echo.Url("/ip"));
    EXPECT_EQ(DeviceManager::Instance.Get(), lookup);
    EXPECT_EQ(lookup->IpAddress(), " 203.0.113.7\n");
    // The space after the closing tag belongs to the reply, which is logged untrimmed like the
    // stored value.
    EXPECT_TRUE(log.Contains("<color=red>IpAddress:::::</color> 203.0.113.7\n"));
    ASSERT_EQ(echo.Requests().size(), 1u);
    EXPECT_EQ(echo.Requests()[0].method, "GET");
}

TEST_F(DeviceManagerTest, FailedLookupIsLoggedAndLeavesNoAddress) {
    testsupport::LoopbackHttpServer notFound;  // every path is unknown: 404
    struct Case {
        const char* name;
        std::string url;
    };
    // One case gets an HTTP error status, the other no connection at all; both must end in the
    // same log line.
    for (const Case& c : {Case{"HttpError", notFound.Url("/ip")}, Case{"Refused", "http://127.0.0.1:1/ip"}}) {
        SCOPED_TRACE(c.name);
        engine::Engine::Reset();
        // A failure line left over from the first case would end the second wait at once.
        log.Clear();
        DeviceManager* lookup = Lookup(c.url);
        EXPECT_EQ(lookup->IpAddress(), std::nullopt);
        EXPECT_TRUE(log.Contains("Network adapter not responding...:::"));
    }
}

TEST_F(DeviceManagerTest, WithoutNetworkNothingIsAsked) {
    testsupport::LoopbackHttpServer echo;
    echo.Route("/ip", {.body = "203.0.113.7"});
    engine::DeviceProfile::Current().internetReachability = engine::NetworkReachability::NotReachable;
    DeviceManager::SetIpEchoURL(echo.Url("/ip"));
    auto* lookup = engine::GameObject::Create("DeviceManager")->AddComponent<DeviceManager>();
    // A false result is the wanted one: half a second passed and no request reached the server.
    EXPECT_FALSE(engine::Engine::PumpUntil([&] { return !echo.Requests().empty(); }, 0.5));
    EXPECT_EQ(DeviceManager::Instance.Get(), lookup);
    EXPECT_EQ(lookup->IpAddress(), std::nullopt);
    // Being offline is not logged as a failed lookup, so Lookup cannot be used here: it would wait
    // for a line that does not come.
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(DeviceManagerTest, AddressIsTakenFromTheSettingWhenTheManagerIsMade) {
    DeviceManager::SetIpEchoURL("http://127.0.0.1:1/ip");
    auto* lookup = engine::GameObject::Create("DeviceManager")->AddComponent<DeviceManager>();
    DeviceManager::SetIpEchoURL("http://127.0.0.1:2/ip");
    EXPECT_EQ(lookup->GET_IP_ADDRES_URL, "http://127.0.0.1:1/ip");
}

}  // namespace
