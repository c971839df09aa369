#include "engine/core/FrameLoop.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/NetworkPump.h"
#include "engine/core/Reactor.h"
#include "engine/core/Time.h"
#include "engine/time/DateTime.h"

namespace engine {

namespace {

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

FrameLoop::FrameLoop(double frameRate, Clock clock)
    : m_interval(frameRate > 0 ? 1 / frameRate : 0), m_clock(clock), m_origin(Seconds()) {
    // Made now, so that a signal arriving before the first socket still finds it.
    Reactor::WakeDescriptor();
}

void FrameLoop::SetInput(std::function<bool()> poll, bool wakes) {
    m_input = std::move(poll);
    m_inputWakes = wakes;
}

double FrameLoop::now() const {
    return m_clock == Clock::Virtual ? m_virtualNow : Seconds() - m_origin;
}

bool FrameLoop::RunOnce(double maxWait) {
    const double start = now();
    if (m_input && m_input()) Engine::RequestFrame();

    double wakeAt = std::min({FrameDueAt(start), ToLoopTime(NetworkPump::NextDue()), start + maxWait});
    if (m_input && !m_inputWakes) wakeAt = std::min(wakeAt, start + m_interval);
    std::size_t handled = 0;
    if (m_clock == Clock::Real) {
        handled = Reactor::Run(std::max(0.0, wakeAt - start));
    } else {
        handled = Reactor::Run(0);
        if (!handled && wakeAt < kForever) m_virtualNow = std::max(m_virtualNow, wakeAt);
    }

    const double at = now();
    if (handled > 0 || ToLoopTime(NetworkPump::NextDue()) <= at) {
        Engine::Turn(MoveEngineClock(at));
        // What arrived may change what is shown.
        Engine::RequestFrame();
    }
    if (FrameDueAt(at) > at) return false;
    Frame(at);
    return true;
}

bool FrameLoop::RunUntil(const std::function<bool()>& done, double seconds) {
    const double deadline = now() + seconds;
    while (!done()) {
        const double left = deadline - now();
        if (left <= 0) return false;
        RunOnce(left);
    }
    return true;
}

double FrameLoop::FrameDueAt(double now) {
    m_tokens = std::min<double>(kBurst, m_tokens + (now - m_tokensAt) / std::max(m_interval, 1e-9));
    m_tokensAt = now;
    const double paceAt = m_lastFrame + m_interval;
    if (Engine::HasUrgentWork()) return m_dueAt = m_tokens >= 1 ? now : std::max(now, paceAt);
    const double wanted = ToLoopTime(Engine::NextFrameTime());
    if (wanted >= kForever) return m_dueAt = kForever;
    return m_dueAt = std::max(wanted, paceAt);
}

double FrameLoop::ToLoopTime(double engineTime) const {
    if (engineTime >= NetworkPump::kNever) return kForever;
    return m_engineAt + (engineTime - Time::unscaledTime());
}

double FrameLoop::MoveEngineClock(double now) {
    const double dt = std::max(0.0, now - m_engineAt);
    m_engineAt = std::max(m_engineAt, now);
    if (m_clock == Clock::Virtual) DateTime::AdvanceNow(dt);
    return dt;
}

void FrameLoop::Frame(double now) {
    if (now < m_lastFrame + m_interval) m_tokens = std::max(0.0, m_tokens - 1);
    // The pace is kept from when the frame was due, not from when the wait ended: a wake a
    // fraction of a millisecond late at every frame would otherwise add up to 57 frames a
    // second. A frame later than a whole interval starts the pace afresh instead of catching up.
    m_lastFrame = m_dueAt <= now && now - m_dueAt < m_interval ? m_dueAt : now;
    ++m_frames;
    Engine::Tick(MoveEngineClock(now));
}

}  // namespace engine
