/*
 * Runs the admin commands in process against the fixture's data file and checks their exit codes,
 * their text output and what they leave in the store. Run hands a command the fixture's settings
 * and clock and captures both streams. OpenStore then opens the same file again, so stored values
 * are read back from the database and not taken from the command's output. The expected dates rest
 * on the fixture's clock, which stands at 2025-03-10.
 */
#include "service/AdminCommands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "service/MarketBook.h"
#include "service/Store.h"
#include "tests/service/fixture/ServiceFixture.h"

namespace service {
namespace {

// The commands run on the fixture's data file; the service itself is not started.
class AdminCommandsTest : public testing::ServiceFixture {
protected:
    int Run(std::vector<std::string> args) {
        // Both buffers are emptied first, or the error text of an earlier case would satisfy the
        // check that a later one printed something.
        out.str({});
        err.str({});
        return AdminCommands::Run(settings, args, *clock, out, err);
    }
    std::unique_ptr<Store> OpenStore() {
        auto opened = Store::Open(settings.Database);
        return opened ? std::move(*opened) : nullptr;
    }

    std::ostringstream out, err;
};

TEST_F(AdminCommandsTest, MisusedCommandsAreRefusedWithTheirUsage) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Code 2 answers malformed arguments, such as a 17-character result or --msg with no value;
    // code 1 answers well-formed ones that name a market or package file that does not exist.
    for (const auto& c : std::vector<Case>{
             {{}, 2},
             {{"launch"}, 2},
             {{"declare", "1"}, 2},
             {{"declare", "1", ""}, 2},
             {{"declare", "1", "12345678901234567"}, 2},
             {{"declare", "Nowhere", "12"}, 1},
             {{"maintenance"}, 2},
             {{"maintenance", "maybe"}, 2},
             {{"maintenance", "on", "--msg"}, 2},
             {{"release"}, 2},
             {{"release", "1.2.3"}, 2},
             {{"release", "v2"}, 2},
             {{"release", "2.0", "--package", "/no/such/file.apk"}, 1},
         }) {
        EXPECT_EQ(Run(c.args), c.code) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_FALSE(err.str().empty());
    }
}

TEST_F(AdminCommandsTest, DeclareSetsTodaysResultOfAMarketNamedByIdOrName) {
    ASSERT_EQ(Run({"declare", "silver bay", "77"}), 0) << err.str();
    EXPECT_EQ(out.str(), "Silver Bay 2025-03-10: 77\n");
    // The leading zero of "05" must survive, so a result is kept as text and not as a number.
    ASSERT_EQ(Run({"declare", "4", "05"}), 0) << err.str();
    auto store = OpenStore();
    EXPECT_EQ(store->ResultOn(3, "2025-03-10", INT64_MAX), "77");
    EXPECT_EQ(store->ResultOn(4, "2025-03-10", INT64_MAX), "05");
}

TEST_F(AdminCommandsTest, MaintenanceAndReleaseChangeTheStoredAnswer) {
    auto package = folder / "release.apk";
    std::ofstream(package) << "apk";
    ASSERT_EQ(Run({"maintenance", "on", "--msg", "Upgrading"}), 0);
    ASSERT_EQ(Run({"release", "1.4", "--package", package.string()}), 0);
    auto config = OpenStore()->LoadAppConfig({});
    EXPECT_TRUE(config.MaintenanceOn);
    EXPECT_FALSE(config.MaintenanceForceful);
    EXPECT_EQ(config.MaintenanceMessage, "Upgrading");
    EXPECT_EQ(config.ReleaseVersion, "1.4");
    EXPECT_EQ(config.ReleasePackage, std::filesystem::absolute(package).string());
}

TEST_F(AdminCommandsTest, MarketsListsEveryMarketWithTodaysAndTheLastResult) {
    ASSERT_EQ(Run({"markets"}), 0);
    std::string listing = out.str();
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 13);
    // The dash is today's result, which is not out before 09:30; the last column holds
    // yesterday's.
    EXPECT_NE(listing.find("Morning Star    09:30 AM  #E53935  -      " +
                           MarketBook::DemoResult("Morning Star", "2025-03-09")),
              std::string::npos)
        << listing;
}

}  // namespace
}  // namespace service
