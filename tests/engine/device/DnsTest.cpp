/*
 * Checks host lookups, which go to the system's resolver except for the machine's own name, where
 * addresses set in the profile take over. A lookup yields a list of addresses or an error text.
 */
#include "engine/device/Dns.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/device/DeviceProfile.h"

namespace engine {
namespace {

bool Has(const std::vector<IPAddress>& list, std::string_view address) {
    return std::any_of(list.begin(), list.end(), [&](const IPAddress& a) { return a.address == address; });
}

TEST(DnsTest, TheResolverAnswersForLocalhostAndFailsForAnInvalidName) {
    auto local = Dns::GetHostAddresses("localhost").ValueOr({});
    // Machines differ in whether localhost gives IPv4, IPv6 or both, so either loopback address
    // will do.
    EXPECT_TRUE(Has(local, "127.0.0.1") || Has(local, "::1"));
    // A colon appears in every IPv6 address and in no dotted IPv4 one, so the text tells which
    // family to expect.
    for (const auto& a : local)
        EXPECT_EQ(a.family == AddressFamily::InterNetworkV6, a.address.find(':') != std::string::npos);

    // The .invalid ending is reserved and never resolves.
    auto invalid = Dns::GetHostAddresses("no-such-host.invalid");
    EXPECT_TRUE(invalid.ValueOr({}).empty());
    EXPECT_FALSE(invalid.Error().empty());
    EXPECT_FALSE(Dns::GetHostName().empty());
}

TEST(DnsTest, TheProfileStandsInForTheOwnHostNameOnly) {
    // The repeated address is given once in the answer and the order is kept, so three entries
    // become two.
    DeviceProfile::Current().hostAddresses =
        std::vector<std::string>{"fe80::2", "192.168.1.7", "192.168.1.7"};
    auto own = Dns::GetHostAddresses(Dns::GetHostName()).ValueOr({});
    auto local = Dns::GetHostAddresses("localhost").ValueOr({});
    // An empty list is still an answer: the own name then has no addresses, and the resolver is
    // not asked in its place.
    DeviceProfile::Current().hostAddresses = std::vector<std::string>{};
    auto none = Dns::GetHostAddresses(Dns::GetHostName()).ValueOr({});
    // Resetting before the first ASSERT keeps a failure from leaving the changed profile to later
    // tests.
    DeviceProfile::Reset();

    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0], (IPAddress{AddressFamily::InterNetworkV6, "fe80::2"}));
    EXPECT_EQ(own[1], (IPAddress{AddressFamily::InterNetwork, "192.168.1.7"}));
    EXPECT_FALSE(local.empty());
    EXPECT_TRUE(none.empty());
}

TEST(DnsTest, TheLoopbackInterfaceIsAmongTheInterfaceAddresses) {
    EXPECT_TRUE(Has(Dns::GetInterfaceAddresses(), "127.0.0.1"));
}

}  // namespace
}  // namespace engine
