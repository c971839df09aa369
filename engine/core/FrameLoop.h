#pragma once
#include <cstdint>
#include <functional>

namespace engine {

// The frame loop on the real clock: it blocks until something needs it and then does only that.
// Each pass polls the input, waits on the reactor (every socket, the wake-up of Reactor::Wake)
// until the next frame or network deadline is due, handles at once in a turn (Engine::Turn)
// whatever the reactor handed over, and runs a frame (Engine::Tick) when one is due. An app
// with nothing due and nothing arriving sleeps in the reactor and uses no processor time.
//
// Frames are paced: a frame comes no sooner than one interval (1/frameRate) after the previous
// one. Urgent work (a scene to load, components made between frames to start) may run up to
// kBurst frames ahead of that pace, so that a start-up whose server answers at once is not held
// back by a frame interval at every step.
//
//     engine::FrameLoop loop;
//     loop.SetInput([&] { return window.PollEvents(); }, window.WakesTheLoop());
//     while (!engine::Application::isQuitRequested())
//         if (loop.RunOnce()) Present();
//
// A virtual clock (for tests) never blocks: each pass polls the reactor without waiting and
// otherwise jumps to the time the next thing is due. Its frames also move a fixed wall clock
// (DateTime::AdvanceNow), as Engine::Advance does.
class FrameLoop {
public:
    enum class Clock { Real, Virtual };
    static constexpr int kBurst = 3;
    static constexpr double kForever = 1e300;

    explicit FrameLoop(double frameRate = 60, Clock clock = Clock::Real);
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // `poll` delivers the input that arrived since the last call and says whether there was
    // any; the loop calls it before every wait. When `wakes` is false its source cannot wake the
    // reactor, so no wait lasts longer than a frame interval (input is polled, no frame runs).
    void SetInput(std::function<bool()> poll, bool wakes);

    // One pass, waiting at most `maxWait` seconds for something to do. True when a frame ran.
    bool RunOnce(double maxWait = kForever);
    // Passes until `done` holds (checked before each) or `seconds` have passed on the loop's
    // clock; true when done.
    bool RunUntil(const std::function<bool()>& done, double seconds);

    int64_t frames() const { return m_frames; }
    // Seconds on the loop's clock since the loop was made.
    double now() const;

private:
    double FrameDueAt(double now);
    double ToLoopTime(double engineTime) const;
    double MoveEngineClock(double now);
    void Frame(double now);

    double m_interval;
    Clock m_clock;
    double m_origin;
    double m_virtualNow = 0;
    double m_engineAt = 0;  // the loop time the engine's clock was last brought to
    double m_lastFrame = -kForever;
    double m_dueAt = kForever;  // when the frame FrameDueAt last named was due
    double m_tokens = kBurst;
    double m_tokensAt = 0;
    int64_t m_frames = 0;
    std::function<bool()> m_input;
    bool m_inputWakes = true;
};

}  // namespace engine
