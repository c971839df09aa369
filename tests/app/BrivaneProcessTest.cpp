// The brivane executable as a user runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/device/File.h"
#include "engine/device/SystemInfo.h"
#include "service/Service.h"
#include "service/Store.h"
#include "startup/SplashController.h"
#include "tests/app/ChildProcess.h"
#include "tests/engine/device/TempDataFolder.h"

namespace {

// exitCode is what ChildProcess::Wait returns: the program's own status, 128 plus the signal that
// ended it, or -1 when it could not be started. A test that expects 0, 1 or 2 therefore also fails
// when the executable is missing.
struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the executable with `args` to its end, calling `onOutput` with what it has printed so
// far after each read.
Outcome Brivane(std::vector<std::string> args,
                const std::function<void(pid_t, const std::string&)>& onOutput = {}) {
    apptest::ChildProcess brivane(BRIVANE_EXECUTABLE, std::move(args));
    Outcome run;
    run.exitCode = brivane.Wait(onOutput);
    // Both texts are copied after Wait, when the pipe has been read to its end and the child is
    // gone. Standard error lives in a temporary file that the ChildProcess destructor deletes, so
    // it has to be read before this function returns.
    run.out = brivane.out();
    run.err = brivane.err();
    return run;
}

class BrivaneProcess : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees another's data. root() exists
    // from the start and takes the tests' own files; data() is a path under which nothing exists
    // until the app or the test makes it.
    engine::TempDataFolder folder;
};

TEST_F(BrivaneProcess, AHeadlessRunFromAFreshDataFolderPrintsTheBoardAndExitsCleanly) {
    const Outcome run = Brivane({"--headless", "--dump-ui", "--quit-after", "5", "--data", folder.data()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Title text=\"My Markets\""), std::string::npos);
    // The line break and the indent are part of the match: the label has to come directly on the
    // line after the button, not just somewhere in the dump.
    EXPECT_NE(run.out.find("BtnAddMarket\n        Text text=\"+ Add Market\""), std::string::npos);
    EXPECT_NE(run.out.find("TxtClock text=\""), std::string::npos);

    // The embedded service's keys were made in the data folder, for the user alone.
    for (const char* name : {"service-api.key", "service-game-server.key"}) {
        struct stat info {};
        ASSERT_EQ(stat((folder.data() + "/keystore/" + name).c_str(), &info), 0) << name;
        // The mask drops the file type bits that st_mode also carries, leaving the permissions to
        // compare.
        EXPECT_EQ(info.st_mode & 0777, 0600) << name;
    }
}

TEST_F(BrivaneProcess, AHeadlessRunPrintsTheScreenAsItsUserReadsIt) {
    const Outcome run = Brivane({"--headless", "--quit-after", "3", "--data", folder.data()});
    EXPECT_EQ(run.exitCode, 0);
    // Every printed screen is headed by a line with this marker, so the last marker leads to the
    // newest screen, whose text starts after that line's end.
    const size_t last = run.out.rfind("--- ");
    ASSERT_NE(last, std::string::npos) << run.out;
    // The latest screen: the empty board, in plain text on a pipe, without the clock.
    const std::string screen = run.out.substr(run.out.find('\n', last) + 1);
    EXPECT_TRUE(screen.starts_with("Brivane Results  [Monthly Report]\nMy Markets\n[Share]\nUpdated "))
        << run.out;
    EXPECT_TRUE(screen.ends_with("\n[+ Add Market]\n")) << run.out;
    // The escape character opens terminal control sequences, which have no place in output that
    // goes to a pipe.
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

// A run without a picture loads neither the display module nor the painting, font and windowing
// libraries under it: asked to be headless while a display is there, or without a display.
TEST_F(BrivaneProcess, ARunWithoutAPictureMapsNoneOfTheDisplaysLibraries) {
    // Each pair holds the options and then the environment. ChildProcess can replace a variable
    // but not remove one, so a missing display is expressed by empty values.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> runs = {
        {{"--headless"}, {"DISPLAY=:99"}},
        {{}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}},
    };
    for (const auto& [options, environment] : runs) {
        std::vector<std::string> args = options;
        for (std::string a : {"--quit-after", "3", "--data"}) args.push_back(a);
        args.push_back(folder.data());
        apptest::ChildProcess brivane(BRIVANE_EXECUTABLE, args, environment);
        std::string maps;
        // The memory map can only be read while the process lives, so it is taken from the output
        // callback, once the board shows and start-up is over. The empty() check keeps the first
        // map that was read and tries again on later output if reading it failed.
        brivane.Wait([&](pid_t pid, const std::string& out) {
            if (maps.empty() && out.find("My Markets") != std::string::npos)
                maps = engine::File::ReadAllText("/proc/" + std::to_string(pid) + "/maps").ValueOr("");
        });
        // Without this check an empty map would pass the library checks below, since nothing can
        // be found in it.
        ASSERT_NE(maps, "") << environment.front() << ": the board never showed\n" << brivane.err();
        for (const char* library : {"libbrivane-display", "libSDL2", "libcairo", "libpango", "libX11"})
            EXPECT_EQ(maps.find(library), std::string::npos) << environment.front() << ": " << library;
    }
}

// A script drives the app by what it shows: each press waits for its label.
TEST_F(BrivaneProcess, PressesGoToWhatShowsTheirLabelsInTurn) {
    // The three presses lead from the board to the list of markets, follow one there and return to
    // the board.
    const Outcome run = Brivane({"--headless", "--quit-after", "4", "--data", folder.data(), "--press",
                                 "+ Add Market", "--press", "Silver Bay", "--press", "Back"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("All Markets  [Back]"), std::string::npos) << run.out;
    // The list of markets is looked for in all the output, because it shows only in between. What
    // the presses led to is checked on the last screen alone, where "All Markets" must be gone
    // again.
    const std::string last = run.out.substr(run.out.rfind("--- "));
    EXPECT_NE(last.find("[x]  "), std::string::npos) << last;  // followed, back on the board
    EXPECT_NE(last.find("Silver Bay"), std::string::npos) << last;
    EXPECT_EQ(last.find("All Markets"), std::string::npos) << last;
}

TEST_F(BrivaneProcess, HelpAndTheSplashShowTheOneVersionTheAppCanCompare) {
    const Outcome help = Brivane({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    // The first line of the help is the name and the version: "Brivane Results 1.5" would leave
    // "1.5" once the name and its space are cut off. Taking the version from here keeps the test
    // valid when the number changes.
    const std::string title = help.out.substr(0, help.out.find('\n'));
    ASSERT_TRUE(title.starts_with("Brivane Results ")) << title;
    const std::string version = title.substr(std::string("Brivane Results ").size());
    // Releases are compared with it as decimal numbers: a text like 1.0.0 would never compare.
    EXPECT_TRUE(SplashController::ParseVersion(version).has_value()) << version;

    const Outcome run = Brivane({"--headless", "--dump-ui", "--quit-after", "1", "--data", folder.data()});
    // The splash must show the same text as the help, so the two cannot drift apart. The entire
    // output is searched, as the splash need not be the last screen.
    EXPECT_NE(run.out.find("TxtAppVersion text=\"ver: " + version + "\""), std::string::npos) << run.out;
}

TEST_F(BrivaneProcess, TheDeviceProfilesCultureIsTheOneTheAppFormatsIn) {
    const std::string device = folder.root() + "/device.json";
    ASSERT_TRUE(engine::File::WriteAllText(
        device, R"({"culture": {"name": "de-DE", "dateSeparator": ".", "amDesignator": "vorm.",
                                "pmDesignator": "nachm.", "decimalSeparator": ",", "groupSeparator": "."}})"));
    const Outcome run = Brivane(
        {"--headless", "--dump-ui", "--quit-after", "3", "--device", device, "--data", folder.data()});
    EXPECT_EQ(run.exitCode, 0);
    // The lobby clock: "dd/MM/yy hh:mm:ss tt" in that culture.
    const size_t clock = run.out.rfind("TxtClock text=\"");  // the latest screen
    ASSERT_NE(clock, std::string::npos) << run.out;
    // 15 is the length of the searched text up to and including its opening quote, so this takes
    // what lies between the quotes.
    const std::string shown = run.out.substr(clock + 15, run.out.find('"', clock + 15) - clock - 15);
    // In "05.03.24 09:07:08 vorm." the date separators are the characters at 2 and 5, and both
    // have to be the profile's dot.
    EXPECT_EQ(shown.substr(2, 1) + shown.substr(5, 1), "..") << shown;
    // The test may run at any hour, so either of the profile's two designators will do.
    EXPECT_TRUE(shown.ends_with(" vorm.") || shown.ends_with(" nachm.")) << shown;
}

TEST_F(BrivaneProcess, BackAndConfirmAtQuitTimeEndTheRun) {
    const Outcome run =
        Brivane({"--headless", "--dump-ui", "--quit-after", "1.5", "--back", "--data", folder.data()});
    EXPECT_EQ(run.exitCode, 0);
    // Exit code 0 alone would also fit a run that simply reached its time. The question in the
    // dump shows that the back press opened the dialog first.
    EXPECT_NE(run.out.find("TxtContent text=\"Are you sure, you want to quit?\""), std::string::npos)
        << run.out;
}

TEST_F(BrivaneProcess, InterruptingTheRunQuitsItCleanly) {
    bool interrupted = false;
    const Outcome run = Brivane({"--headless", "--quit-after", "60", "--data", folder.data()},
                                [&](pid_t pid, const std::string& out) {
                                    // The callback gets all the output so far, so the text is
                                    // found again on each later read; the flag makes sure that the
                                    // signal is sent once. Waiting for the board means the app is
                                    // interrupted while it is fully running.
                                    if (!interrupted && out.find("My Markets") != std::string::npos) {
                                        interrupted = true;
                                        kill(pid, SIGINT);
                                    }
                                });
    EXPECT_TRUE(interrupted);
    // 128 + 2, the number of SIGINT. The 60 seconds given above are far more than the board needs,
    // so the run does not end by its timer first.
    EXPECT_EQ(run.exitCode, 130);
}

TEST_F(BrivaneProcess, ASettingsFileConnectsTheAppToThatDeployment) {
    service::Settings s;
    // These same two key texts are written out again in the settings file below; changing one
    // means changing both, or the app and the service no longer share their keys.
    s.ApiKey = "api-key-of-16-b!";
    s.GameServerKey = "game-server-key-of-24-b!";
    s.Database = folder.root() + "/deployed.db";
    service::Service deployed(s, nullptr, [](std::string_view) {});
    // The service runs inside the test process and has to be started before the settings file is
    // written, because the file takes its host, port and URL from it.
    ASSERT_TRUE(deployed.Start()) << deployed.error();
    const std::string settings = folder.root() + "/deploy.json";
    ASSERT_TRUE(engine::File::WriteAllText(
        settings, R"({"serverAddress": ")" + deployed.host() + ":" + std::to_string(deployed.port()) +
                      R"(", "BaseURL": ")" + deployed.url() + R"(/api/app", "API": "api-key-of-16-b!",
                      "GameServer": "game-server-key-of-24-b!", "IpEchoURL": ")" +
                      deployed.url() + R"(/ip"})"));

    const Outcome run = Brivane(
        {"--headless", "--dump-ui", "--quit-after", "2", "--settings", settings, "--data", folder.data()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Text text=\"+ Add Market\""), std::string::npos) << run.out;
    // The install's push registration token reached the deployment with the device's facts.
    auto opened = service::Store::Open(s.Database);
    ASSERT_TRUE(opened) << opened.Error();
    auto& store = *opened;
    // The identifier is asked for in the test's own process, so the device is found only if the
    // app, as a child process, reported the same one.
    auto device = store->FindDevice(1001, engine::SystemInfo::deviceUniqueIdentifier());
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(device->Token.size(), 40u) << device->Token;
    // No service of its own: no keys were made for one.
    EXPECT_FALSE(engine::File::Exists(folder.data() + "/keystore/service-api.key"));
    EXPECT_FALSE(engine::File::Exists(folder.data() + "/service.db"));
}

TEST_F(BrivaneProcess, ADataFolderTheAppCannotUseStopsTheRunWithOneLineSayingWhy) {
    const std::string file = folder.root() + "/a-file";
    ASSERT_TRUE(engine::File::WriteAllText(file, "not a folder"));
    struct Case {
        const char* name;
        std::string dataFolder;
        std::function<void()> prepare;
        std::string said;  // what the one line must say
    };
    // The cases share one temporary folder and run in order, so each works on a path that the
    // others leave alone. Each expected text ends at the colon, after which comes a reason that
    // the test does not pin down.
    std::vector<Case> cases{
        {"its path runs through a file", file + "/data", [] {}, "cannot create folder " + file + "/data: "},
        {"the key store cannot be made", folder.data(),
         [&] {
             ASSERT_TRUE(engine::Directory::CreateDirectory(folder.data()));
             ASSERT_TRUE(engine::File::WriteAllText(folder.data() + "/keystore", "not a folder"));
         },
         "cannot use the key store " + folder.data() + "/keystore: "},
    };
    // Only a user the system holds to file modes can be kept out of a folder by them.
    if (geteuid() != 0) {
        cases.push_back({"the folder may not be written", folder.root() + "/read-only",
                         [&] {
                             ASSERT_TRUE(engine::Directory::CreateDirectory(folder.root() + "/read-only"));
                             // 0500 lets the owner list and enter the folder but create nothing in
                             // it.
                             chmod((folder.root() + "/read-only").c_str(), 0500);
                         },
                         "cannot write to the data folder " + folder.root() + "/read-only: "});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const Outcome run = Brivane({"--headless", "--quit-after", "5", "--data", c.dataFolder});
        // 1 stands for a data folder that cannot be used; refused arguments and settings give 2,
        // as the last test shows.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.starts_with("brivane: " + c.said)) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "") << "nothing ran";
    }
}

// Each file or folder under `root` whose mode is not the user's only (0600, folders 0700).
std::vector<std::string> NotPrivate(const std::string& root) {
    std::vector<std::string> wrong;
    auto check = [&](const std::filesystem::path& path) {
        struct stat info {};
        // lstat looks at a symbolic link itself, not at its target. If it fails, info stays
        // zeroed, and mode 0 differs from 0600, so the path is reported instead of passed over.
        lstat(path.c_str(), &info);
        const unsigned expected = S_ISDIR(info.st_mode) ? 0700 : 0600;
        // 07777 also covers the set-user-ID, set-group-ID and sticky bits, so a file at 04600 is
        // reported just as one at 0644 is.
        if ((info.st_mode & 07777) != expected) wrong.push_back(path.string());
    };
    // The iterator visits only what lies beneath root, so root needs a check of its own.
    check(root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) check(entry.path());
    return wrong;
}

TEST_F(BrivaneProcess, EveryFileAndFolderTheAppWritesIsTheUsersOnlyAlsoInAFolderMadeWide) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> prepare;
    };
    const std::vector<Case> cases{
        {"made fresh", [](const std::string&) {}},
        {"made by hand at 0755, with what an older version left at 0644",
         [](const std::string& data) {
             ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
             ASSERT_EQ(mkdir((data + "/ImageDownloader").c_str(), 0755), 0);
             for (const char* name : {"/device_id", "/ImageDownloader/0A1B.png"}) {
                 ASSERT_TRUE(engine::File::WriteAllText(data + name, "old"));
                 // The mode is set explicitly after writing, so the file is at 0644 whatever
                 // WriteAllText or the umask made of it.
                 chmod((data + name).c_str(), 0644);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index in the vector names its folder, "0" and then "1", so the second case
        // does not find the first one's files. This needs c to be a reference into cases; a copy
        // would have an unrelated address.
        const std::string data = folder.root() + "/" + std::to_string(&c - cases.data());
        c.prepare(data);
        const Outcome run = Brivane({"--headless", "--quit-after", "3", "--data", data});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // These files must exist for the mode check to mean anything: a folder with nothing in it
        // would pass.
        for (const char* written :
             {"prefs.db", "secure_prefs.db", "device_id", "cache", "keystore", "keystore/secure_prefs.key",
              "keystore/push-registration.key", "keystore/service-api.key",
              "keystore/service-game-server.key", "service.db", "hub-token.key"})
            EXPECT_TRUE(std::filesystem::exists(data + "/" + written)) << written;
        // Comparing with an empty list, rather than asking whether it is empty, makes a failure
        // print the offending paths.
        EXPECT_EQ(NotPrivate(data), std::vector<std::string>{});
    }
}

TEST_F(BrivaneProcess, ADataFolderOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    ASSERT_EQ(mkdir(folder.data().c_str(), 0755), 0);
    // The test runs as root here, so 65534 is somebody else. Root may write to the folder whatever
    // its mode, which leaves ownership as the ground for the refusal.
    ASSERT_EQ(chown(folder.data().c_str(), 65534, 65534), 0);
    const Outcome run = Brivane({"--headless", "--quit-after", "3", "--data", folder.data()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.starts_with("brivane: the data folder must be this user's own: ")) << run.err;
    EXPECT_NE(run.err.find("belongs to another user"), std::string::npos) << run.err;
}

TEST_F(BrivaneProcess, BadSettingsAreRefusedBeforeAnythingRuns) {
    const std::string settings = folder.root() + "/deploy.json";
    ASSERT_TRUE(engine::File::WriteAllText(settings, R"({"serverAddress":"127.0.0.1:9","API":"short"})"));
    // Nothing here limits the run, so settings that were accepted would keep the test waiting
    // instead of giving a code.
    EXPECT_EQ(Brivane({"--settings", settings, "--data", folder.data()}).exitCode, 2);
    EXPECT_EQ(Brivane({"--settings", folder.root() + "/missing.json", "--data", folder.data()}).exitCode, 2);
    EXPECT_EQ(Brivane({"--quit-after"}).exitCode, 2);
}

}  // namespace
