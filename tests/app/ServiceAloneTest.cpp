// brivane-service as a user runs it beside the app: alone with no settings, reached by the app
// through the file --print-settings writes, and its admin commands on the store of a data
// folder, the one of the service the app embeds included.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/device/SystemInfo.h"
#include "service/Store.h"
#include "tests/app/ChildProcess.h"
#include "tests/engine/device/TempDataFolder.h"

namespace {

using apptest::ChildProcess;

// A loopback port nobody listens on just now.
unsigned short FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in address is still 0, which makes bind pick a free one; getsockname then writes
    // the chosen port back into address. It is stored in network byte order, hence the ntohs
    // below.
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

unsigned Mode(const std::string& path) {
    struct stat info {};
    // A path that cannot be examined gives 0, which matches neither 0600 nor 0700, so a missing
    // file fails the mode checks too.
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// The service's default data folder lies in the test's folder, through XDG_DATA_HOME.
class ServiceAlone : public testing::Test {
protected:
    std::string Xdg() const { return folder.root() + "/xdg"; }
    std::string DefaultFolder() const { return Xdg() + "/brivane-service"; }

    engine::TempDataFolder folder;  // its data() is the app's data folder
};

TEST_F(ServiceAlone, WithNoSettingsItKeepsItsKeysInItsDataFolderAndTheAppReachesItThroughThePrintedSettings) {
    const std::string listen = "127.0.0.1:" + std::to_string(FreePort());
    // The same environment goes to the service and to the --print-settings run below, so both use
    // the same data folder and address and the printed file fits the running service.
    const std::vector<std::string> env{"XDG_DATA_HOME=" + Xdg(), "BRIVANE_LISTEN=" + listen};
    ChildProcess service(BRIVANE_SERVICE_EXECUTABLE, {}, env);
    // This waits until the service is ready, as the app must not be started earlier. The line
    // break in the text makes the port match to its end: a port 4000 would otherwise also be found
    // in 40001.
    ASSERT_TRUE(service.ReadUntil("listening on http://" + listen + "\n")) << service.out() << service.err();
    EXPECT_NE(service.out().find("data folder " + DefaultFolder() + " "), std::string::npos) << service.out();
    // ReadUntil looks at what has already been read before it reads more, so it does not matter
    // whether this hint arrived together with the line above.
    EXPECT_TRUE(service.ReadUntil("brivane-service --print-settings FILE, then brivane --settings FILE"));
    EXPECT_EQ(Mode(DefaultFolder() + "/keystore"), 0700u);
    for (const char* key : {"service-api.key", "service-game-server.key"})
        EXPECT_EQ(Mode(DefaultFolder() + "/keystore/" + key), 0600u) << key;

    const std::string client = folder.root() + "/client.json";
    ChildProcess print(BRIVANE_SERVICE_EXECUTABLE, {"--print-settings", client}, env);
    ASSERT_EQ(print.Wait(), 0) << print.err();
    EXPECT_EQ(Mode(client), 0600u);  // it holds the keys

    ChildProcess app(BRIVANE_EXECUTABLE, {"--headless", "--dump-ui", "--quit-after", "3", "--settings",
                                          client, "--data", folder.data()});
    EXPECT_EQ(app.Wait(), 0) << app.err();
    EXPECT_NE(app.out().find("Text text=\"+ Add Market\""), std::string::npos) << app.out();
    // The service has to run until the app is done. Interrupt sends SIGINT and waits for the end,
    // so the store is opened below only after the service has let go of it; unlike the app, the
    // service reports 0 when interrupted.
    EXPECT_EQ(service.Interrupt(), 0);
    auto opened = service::Store::Open(DefaultFolder() + "/service.db");
    ASSERT_TRUE(opened) << opened.Error();
    auto& store = *opened;
    EXPECT_TRUE(store->FindUserByLogin(engine::SystemInfo::deviceUniqueIdentifier()).has_value());
}

TEST_F(ServiceAlone, AnAdminCommandWorksOnAnExistingStoreAndMakesNoneUnlessToldTo) {
    const std::vector<std::string> env{"XDG_DATA_HOME=" + Xdg()};
    const std::string elsewhere = folder.root() + "/elsewhere";
    struct Case {
        std::vector<std::string> args;
        std::string store;
    };
    // One command relies on the default folder and the other names its own with --data. Both must
    // fail, name the store they looked for, mention --create and leave no file behind.
    for (const Case& c :
         std::vector<Case>{{{"declare", "Sunrise Gold", "42"}, DefaultFolder() + "/service.db"},
                           {{"--data", elsewhere, "markets"}, elsewhere + "/service.db"}}) {
        SCOPED_TRACE(c.args.front());
        ChildProcess command(BRIVANE_SERVICE_EXECUTABLE, c.args, env);
        EXPECT_EQ(command.Wait(), 1);
        EXPECT_NE(command.err().find("no data file " + c.store + ": "), std::string::npos) << command.err();
        EXPECT_NE(command.err().find("--create"), std::string::npos) << command.err();
        EXPECT_FALSE(std::filesystem::exists(c.store));
    }
    ChildProcess create(BRIVANE_SERVICE_EXECUTABLE, {"--data", elsewhere, "--create", "markets"}, env);
    EXPECT_EQ(create.Wait(), 0) << create.err();
    // The earlier declare failed without making a store, so this market is one that a new store
    // comes with.
    EXPECT_NE(create.out().find("Sunrise Gold"), std::string::npos) << create.out();

    // The store of the service the app embeds is in the app's data folder.
    ChildProcess app(BRIVANE_EXECUTABLE, {"--headless", "--quit-after", "1", "--data", folder.data()});
    // The app is run to its end only to make its store; the commands below then find service.db in
    // the app's folder and need no --create.
    ASSERT_EQ(app.Wait(), 0) << app.err();
    ChildProcess declare(BRIVANE_SERVICE_EXECUTABLE,
                         {"--data", folder.data(), "declare", "Sunrise Gold", "42"}, env);
    EXPECT_EQ(declare.Wait(), 0) << declare.err();
    ChildProcess markets(BRIVANE_SERVICE_EXECUTABLE, {"--data", folder.data(), "markets"}, env);
    EXPECT_EQ(markets.Wait(), 0) << markets.err();
    const auto row = markets.out().find("Sunrise Gold");
    ASSERT_NE(row, std::string::npos) << markets.out();
    // Cut from the market's name to the end of its line, so the number has to stand in that
    // market's own row. The spaces around 42 keep 142 or 421 from matching.
    const std::string line = markets.out().substr(row, markets.out().find('\n', row) - row);
    EXPECT_NE(line.find(" 42 "), std::string::npos) << line;
}

}  // namespace
