// The board under load, for bench/frame and bench/memory; never part of the test run.
//
//   bench_board follow DIR ROWS     the data folder's service gets ROWS markets (the demo dozen
//                                   and more), each with today's result out, and every user
//                                   there follows them all; run the app on DIR once first, so
//                                   that its guest user exists
//   bench_board frame DIR SECONDS [--headless] [--animate]
//                                   the app on DIR (headless, or in a window) until its board
//                                   shows every followed row, then SECONDS of the rows blinking
//                                   and the clock running, then SECONDS with the blinking
//                                   stopped; prints the main thread's CPU time per frame
//                                   (min/median/max), frames per second and CPU time per second
//                                   of each phase, last line "frame ...". With --animate every
//                                   frame asks for the next, as a running animation does, so
//                                   that the loop runs frames at its rate: whether it holds it.
//   bench_board wake                the floor under every frame that the loop sleeps before:
//                                   the main thread's CPU time of one bare sleep of a frame
//                                   interval and the wake after it (min/median/max), last line
//                                   "wake ..."
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/AppRunner.h"
#include "app/EmbeddedService.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/File.h"
#include "lobby/ItemMarket.h"
#include "service/Database.h"
#include "service/MarketBook.h"
#include "service/Settings.h"
#include "service/Store.h"

namespace {

int Usage() {
    std::cerr
        << "usage: bench_board follow DIR ROWS | bench_board frame DIR SECONDS [--headless] [--animate]\n";
    return 2;
}

int Follow(const std::string& folder, int rows) {
    auto opened = service::Store::Open(engine::Path::Combine(folder, "service.db"));
    if (!opened) {
        std::cerr << "bench_board: " << opened.Error() << '\n';
        return 1;
    }
    auto& store = *opened;
    service::SystemClock clock;
    service::MarketBook book(*store, clock, service::Settings{}.UtcOffset());
    service::Database::Transaction transaction(store->database());
    static constexpr const char* kColours[] = {"#E53935", "#8E24AA", "#3949AB", "#039BE5",
                                               "#00897B", "#7CB342", "#FB8C00", "#D81B60"};
    for (int i = static_cast<int>(store->Markets().size()); i < rows; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Bench %03d", i + 1);
        store->AddMarket(name, 0, kColours[i % std::size(kColours)]);
    }
    std::vector<std::int64_t> users;
    service::Statement query(store->database(), "SELECT id FROM users");
    while (query.Step()) users.push_back(query.Int(0));
    for (const auto& market : store->Markets()) {
        // Declared a minute ago: every row blinks from the first list on.
        const std::string day = book.Today();
        const std::int64_t at =
            std::chrono::duration_cast<std::chrono::seconds>(clock.Now().time_since_epoch()).count() - 60;
        store->PutResult(market.Id, day, service::MarketBook::DemoResult(market.Name, day), at, false);
        for (std::int64_t user : users) store->SetFollow(user, market.Id, true);
    }
    transaction.Commit();
    std::cout << store->Markets().size() << " markets, followed by " << users.size() << " user(s)\n";
    return users.empty() ? 1 : 0;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The rows the board shows: the active copies of its row template.
std::vector<ItemMarket*> BoardRows() {
    std::vector<ItemMarket*> rows;
    engine::GameObject* content = engine::GameObject::Find("Canvas/Lobby/SubscribedMarkets/List/Content");
    if (!content) return rows;
    for (const auto& child : content->children())
        if (child->activeSelf())
            if (auto* row = child->GetComponent<ItemMarket>()) rows.push_back(row);
    return rows;
}

struct Phase {
    std::vector<double> frames;  // main-thread CPU seconds of each frame
    double cpu = 0, wall = 0;
};

void Print(const char* name, Phase& phase) {
    auto& f = phase.frames;
    if (f.empty()) {
        std::printf("%-8s no frames\n", name);
        return;
    }
    std::sort(f.begin(), f.end());
    std::printf(
        "%-8s %6zu frames  %6.1f fps  CPU/frame min %7.1f  median %7.1f  max %8.1f us  CPU %6.1f ms/s\n",
        name, f.size(), f.size() / phase.wall, f.front() * 1e6, f[f.size() / 2] * 1e6, f.back() * 1e6,
        phase.cpu / phase.wall * 1e3);
}

int Frame(const std::string& folder, double seconds, bool headless, bool animate) {
    engine::DeviceProfile& device = engine::DeviceProfile::Current();
    device.persistentDataPath = folder;
    device.temporaryCachePath = engine::Path::Combine(folder, "cache");
    EmbeddedService embedded;
    if (!embedded.Start(folder, false)) {
        std::cerr << "bench_board: " << embedded.error() << '\n';
        return 1;
    }

    // Frames are timed from the start of one to the start of the next, so that each includes
    // what the runner does around it (presenting, polling input).
    enum class Stage { Waiting, Blinking, Idle, Done } stage = Stage::Waiting;
    Phase blinking, idle;
    size_t rows = 0;
    double lastCpu = 0, phaseWall = 0, waitStart = WallSeconds();
    std::atomic<bool> stop{false};
    auto hook = engine::Engine::AddFrameHook(engine::FramePhase::EarlyUpdate, [&] {
        const double cpu = ThreadCpuSeconds(), wall = WallSeconds();
        if (animate) engine::Engine::RequestFrame();
        Phase* phase = stage == Stage::Blinking ? &blinking : stage == Stage::Idle ? &idle : nullptr;
        if (phase) phase->frames.push_back(cpu - lastCpu);
        lastCpu = cpu;
        // The frame that just ended was the last of its stage; this one is the next's first.
        auto next = [&](Stage to) {
            if (phase) {
                for (double frame : phase->frames) phase->cpu += frame;
                phase->wall = wall - phaseWall;
            }
            stage = to;
            phaseWall = wall;
        };
        switch (stage) {
            case Stage::Waiting:
                // The board is complete once a second list shows the same rows.
                if (auto shown = BoardRows().size(); shown > 0 && shown == rows) {
                    next(Stage::Blinking);
                } else {
                    rows = shown;
                    if (wall - waitStart > 30) {
                        std::cerr << "bench_board: the board did not show its rows\n";
                        stop = true;
                    }
                }
                break;
            case Stage::Blinking:
                if (wall - phaseWall >= seconds) {
                    for (ItemMarket* row : BoardRows()) row->StopAllCoroutines();
                    next(Stage::Idle);
                }
                break;
            case Stage::Idle:
                if (wall - phaseWall >= seconds) {
                    next(Stage::Done);
                    stop = true;
                }
                break;
            case Stage::Done:
                break;
        }
    });
    AppRunner::Options options;
    options.headless = headless;
    AppRunner runner(embedded.settings(), options);
    // The screen dump a headless run prints is part of its frame, not of the figures.
    std::fflush(stdout);
    const int shown = dup(STDOUT_FILENO);
    if (headless) {
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, STDOUT_FILENO);
        close(nowhere);
    }
    runner.Run(stop);
    std::cout.flush();
    dup2(shown, STDOUT_FILENO);
    close(shown);
    engine::Engine::RemoveFrameHook(hook);
    embedded.Stop();
    if (stage != Stage::Done) return 1;
    const std::string run = std::string(headless ? "headless" : "window") + (animate ? ", animated" : "");
    std::printf("%zu rows, %s\n", rows, run.c_str());
    Print("blinking", blinking);
    Print("idle", idle);
    auto& f = blinking.frames;
    std::printf("frame %s: %.1f us CPU per frame (median), %.1f fps, idle %.2f ms CPU per second\n",
                run.c_str(), f[f.size() / 2] * 1e6, f.size() / blinking.wall, idle.cpu / idle.wall * 1e3);
    return 0;
}

// The kernel's share of a frame that follows a sleep: on a virtual machine a wake alone can
// cost tens of microseconds of the thread's CPU time, which every frame's figure includes.
int Wake() {
    std::vector<double> waits;
    for (int i = 0; i < 120; ++i) {
        const double before = ThreadCpuSeconds();
        poll(nullptr, 0, i % 3 == 0 ? 16 : 17);
        waits.push_back(ThreadCpuSeconds() - before);
    }
    std::sort(waits.begin(), waits.end());
    std::printf("wake: %.1f us CPU per bare sleep and wake (min %.1f, max %.1f)\n",
                waits[waits.size() / 2] * 1e6, waits.front() * 1e6, waits.back() * 1e6);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "follow") return Follow(args[1], std::stoi(args[2]));
    if (args.size() == 1 && args[0] == "wake") return Wake();
    if (args.size() >= 3 && args[0] == "frame") {
        bool headless = false, animate = false;
        for (size_t i = 3; i < args.size(); ++i) {
            if (args[i] == "--headless") {
                headless = true;
            } else if (args[i] == "--animate") {
                animate = true;
            } else {
                return Usage();
            }
        }
        return Frame(args[1], std::stod(args[2]), headless, animate);
    }
    return Usage();
}
