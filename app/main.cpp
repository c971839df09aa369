#include <chrono>
#include <iostream>
#include <thread>

#include "engine/core/Engine.h"

// For now the runner only proves the engine starts and runs frames on the real clock; the
// application is assembled on top of this loop.
int main() {
    constexpr int kFrames = 3;
    for (int i = 0; i < kFrames; ++i) {
        engine::Engine::TickRealtime();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    std::cout << "Brivane Results " << BRIVANE_VERSION << std::endl;
    return 0;
}
