#pragma once
#include <cstdint>

namespace engine {

// Frame time, advanced by Engine::Tick at the start of each frame, and between frames by the
// real-clock loop's turns (Engine::Turn), so that what the network hands over between frames is
// stamped with the time it arrived. A frame's deltaTime covers everything since the previous
// frame began. In tests every value is virtual: it moves only by the steps the test gives
// Engine::Advance.
class Time {
public:
    static double time();       // scaled seconds since the engine started
    static double deltaTime();  // scaled duration of the current frame
    static double unscaledTime();
    static double unscaledDeltaTime();
    static double realtimeSinceStartup();  // unscaled; moves with the frames' durations
    static double timeScale();
    static void SetTimeScale(double scale);  // negative values count as 0
    static int64_t frameCount();             // frames begun so far

private:
    friend class Engine;
    static void BeginFrame(double dt);
    static void AdvanceBetweenFrames(double dt);
    static void Reset();
};

}  // namespace engine
