// Our end of bench/push-path: the app's hub client (SignalRConnection on the engine's classic
// SignalR client, WebSockets) on the engine's event-driven frame loop, as the app runs it.
//
//     bench_push_client HOST:PORT KEY COUNT
//
// Connects, prints "connected", then takes COUNT pushes ("OnPublicBroadcast"), each deciphered
// and read by the app's own steps into the routed BroadcastDataModel and its market, and stamps
// each on the monotonic clock as it is routed. Then prints "R SEQ NS" for each and "done".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "net/SignalRConnection.h"
#include "net/wire/Json.h"
#include "records/MarketModel.h"

namespace {

long long Nanoseconds() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_push_client HOST:PORT KEY COUNT\n");
        return 2;
    }
    const std::size_t count = std::strtoul(argv[3], nullptr, 10);
    engine::Engine::Reset();
    SignalRConnection* link = nullptr;
    {
        engine::BuildScope scope;  // the settings before activation reads them
        link = engine::GameObject::Create("SignalRConnection")->AddComponent<SignalRConnection>();
        link->serverAddress = argv[1];
        link->GameServer = argv[2];
        link->API = argv[2];
        link->BrandName = "Brivane";
    }

    std::vector<long long> routed;
    routed.reserve(count);
    std::size_t unreadable = 0;
    SignalRConnection::BrodcastResponse += [&](const BroadcastDataModel& broadcast) {
        if (wire::Deserialize<MarketModel>(broadcast.Data)) {
            routed.push_back(Nanoseconds());
        } else {
            ++unreadable;
        }
    };

    bool up = false, failed = false;
    link->Connect([&] { up = true; }, [&](const std::string&) { failed = true; });
    engine::FrameLoop loop;
    if (!loop.RunUntil([&] { return up || failed; }, 10) || failed) {
        std::fprintf(stderr, "bench_push_client: no connection\n");
        engine::Engine::Reset();
        return 1;
    }
    std::printf("connected\n");
    std::fflush(stdout);

    if (!loop.RunUntil([&] { return routed.size() + unreadable >= count; }, 120)) {
        std::fprintf(stderr, "bench_push_client: %zu of %zu pushes\n", routed.size(), count);
        engine::Engine::Reset();
        return 1;
    }
    std::string out;
    for (std::size_t i = 0; i < routed.size(); ++i)
        out += "R " + std::to_string(i) + ' ' + std::to_string(routed[i]) + '\n';
    std::fputs(out.c_str(), stdout);
    std::printf("done\n");
    std::fflush(stdout);

    bool closed = false;
    link->Disconnect([&] { closed = true; });
    loop.RunUntil([&] { return closed; }, 1);
    engine::Engine::Reset();
    return unreadable == 0 ? 0 : 1;
}
