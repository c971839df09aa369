#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/NetworkPump.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// Waits compare times with a little slack: frame times are sums of fixed steps, and a wait of
// 0.5 s must end on the frame at 0.5 s, not one later because of rounding.
constexpr double kTimeSlack = 1e-9;
}  // namespace

namespace detail {

struct RoutineTask {
    uint64_t id = 0;
    Component* owner = nullptr;
    Routine root;
    std::coroutine_handle<> current;
    RoutineWait wait;
    double until = 0;
    int64_t waitFrame = 0;       // frame in which the wait began
    uint64_t waitPass = 0;       // frame or turn in which the wait began
    uint64_t endGeneration = 0;  // end-of-frame phase in which the wait began
    bool running = false;
    bool stopped = false;  // stopped, failed or finished: the frame is gone or going
    bool failed = false;
};

}  // namespace detail

namespace {

using detail::RoutineTask;
using detail::RoutineWait;

struct Timer {
    int64_t id;
    Component* owner;
    std::function<void()> fn;
    double due;
    double period;  // 0 or less: once
    int64_t createdFrame;
    bool cancelled = false;
};

struct State {
    std::vector<std::unique_ptr<RoutineTask>> tasks;
    std::vector<std::unique_ptr<Timer>> timers;
    uint64_t nextTaskId = 1;
    int64_t nextTimerId = 1;
    uint64_t endGeneration = 0;
    uint64_t pass = 0;  // frames and turns so far
    int iterating = 0;  // phases walking the lists; entries are only erased outside them
    // How many entries of the lists each component owns, so that stopping the routines of one
    // that has none (most of them, as a board of rows is torn down) costs no walk.
    std::unordered_map<const Component*, int> owned;
    bool garbage = false;  // an entry is stopped or cancelled but still in the lists
    // What the routines wait for, worked out again only after one of them suspended or ended,
    // so that a frame in which none is due costs no walk over a board's hundreds.
    struct Waits {
        bool nextFrame = false, endOfFrame = false, condition = false;
        double seconds = NetworkPump::kNever;   // the earliest end of a wait, in game time
        double realtime = NetworkPump::kNever;  // the same, in unscaled time
    } waits;
    bool waitsStale = true;
};

State& S() {
    static State state;
    return state;
}

void Own(const Component* owner) {
    ++S().owned[owner];
}

void Disown(const Component* owner) {
    auto& owned = S().owned;
    auto it = owned.find(owner);
    if (it != owned.end() && --it->second <= 0) owned.erase(it);
}

bool Owns(const Component* owner) {
    return S().owned.contains(owner);
}

const State::Waits& Waits() {
    auto& s = S();
    if (!s.waitsStale) return s.waits;
    s.waitsStale = false;
    State::Waits& w = s.waits = {};
    for (const auto& task : s.tasks) {
        if (task->stopped || !task->current) continue;
        switch (task->wait.kind) {
            case RoutineWait::Kind::Seconds:
                w.seconds = std::min(w.seconds, task->until);
                break;
            case RoutineWait::Kind::Realtime:
                w.realtime = std::min(w.realtime, task->until);
                break;
            case RoutineWait::Kind::NextFrame:
                w.nextFrame = true;
                break;
            case RoutineWait::Kind::EndOfFrame:
                w.endOfFrame = true;
                break;
            case RoutineWait::Kind::Condition:
                w.condition = true;
                break;
        }
    }
    return w;
}

void Compact() {
    auto& s = S();
    if (s.iterating || !s.garbage) return;
    s.garbage = false;
    std::erase_if(s.tasks, [](const auto& t) {
        if (!t->stopped || t->running) return false;
        Disown(t->owner);
        return true;
    });
    std::erase_if(s.timers, [](const auto& t) {
        if (!t->cancelled) return false;
        Disown(t->owner);
        return true;
    });
}

void Cancel(Timer& timer) {
    timer.cancelled = true;
    S().garbage = true;
}

// Ends a task whose frame is not executing; a running one is ended when its step returns.
void Finish(RoutineTask* task) {
    task->stopped = true;
    S().garbage = true;
    S().waitsStale = true;
    if (task->running) return;
    Routine dead = std::move(task->root);  // destroying the root frame destroys nested ones
    task->current = {};
    task->wait.condition = nullptr;
}

void Resume(RoutineTask* task, std::coroutine_handle<> handle) {
    task->running = true;
    ++S().iterating;
    handle.resume();
    --S().iterating;
    task->running = false;
    if (task->stopped || task->failed || task->root.done()) Finish(task);
}

RoutineTask* Find(uint64_t id) {
    for (auto& t : S().tasks)
        if (t->id == id && !t->stopped) return t.get();
    return nullptr;
}

bool WaitIsOver(const RoutineTask& task) {
    if (task.waitFrame >= Time::frameCount()) return false;
    switch (task.wait.kind) {
        case RoutineWait::Kind::Seconds:
            return Time::time() + kTimeSlack >= task.until;
        case RoutineWait::Kind::Realtime:
            return Time::unscaledTime() + kTimeSlack >= task.until;
        case RoutineWait::Kind::NextFrame:
            return true;
        case RoutineWait::Kind::EndOfFrame:
            return false;
        case RoutineWait::Kind::Condition:
            return !task.wait.condition || task.wait.condition();
    }
    return false;
}

}  // namespace

namespace detail {

void SuspendTask(RoutineTask* task, std::coroutine_handle<> current, RoutineWait wait) {
    task->current = current;
    task->wait = std::move(wait);
    task->waitFrame = Time::frameCount();
    task->waitPass = S().pass;
    task->endGeneration = S().endGeneration;
    S().waitsStale = true;
    if (task->wait.kind == RoutineWait::Kind::Seconds) task->until = Time::time() + task->wait.seconds;
    if (task->wait.kind == RoutineWait::Kind::Realtime)
        task->until = Time::unscaledTime() + task->wait.seconds;
}

bool TaskAlive(RoutineTask* task) {
    return task && !task->stopped && !task->failed;
}

void FailTask(RoutineTask* task) {
    if (task) task->failed = true;
}

}  // namespace detail

void Routine::promise_type::unhandled_exception() {
    detail::FailTask(task);
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine ended by an exception");
    }
}

bool Coroutine::IsRunning() const {
    return m_id != 0 && RoutineScheduler::IsRunning(m_id);
}

Coroutine RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.valid() || routine.done() || World::IsDying(owner)) return {};
    GameObject* object = owner->gameObject();
    if (!object || !object->activeInHierarchy()) {
        Log::Warning("Coroutine couldn't be started because the game object '" + owner->name() +
                     "' is inactive");
        return {};
    }
    auto& s = S();
    auto task = std::make_unique<RoutineTask>();
    task->id = s.nextTaskId++;
    task->owner = owner;
    task->root = std::move(routine);
    task->root.handle().promise().task = task.get();
    RoutineTask* raw = task.get();
    const uint64_t id = raw->id;
    s.tasks.push_back(std::move(task));
    Own(owner);
    Resume(raw, raw->root.handle());
    Compact();
    return Coroutine(id);
}

void RoutineScheduler::Stop(Component* owner, Coroutine routine) {
    RoutineTask* task = Find(routine.id());
    if (task && task->owner == owner) Finish(task);
    Compact();
}

void RoutineScheduler::StopAll(Component* owner) {
    auto& s = S();
    if (!Owns(owner)) return;
    for (size_t i = 0; i < s.tasks.size(); ++i)
        if (s.tasks[i]->owner == owner && !s.tasks[i]->stopped) Finish(s.tasks[i].get());
    Compact();
}

bool RoutineScheduler::IsRunning(uint64_t id) {
    return Find(id) != nullptr;
}

void RoutineScheduler::ResumeDue() {
    auto& s = S();
    ++s.pass;
    const State::Waits& waits = Waits();
    if (!waits.nextFrame && !waits.condition && Time::time() + kTimeSlack < waits.seconds &&
        Time::unscaledTime() + kTimeSlack < waits.realtime) {
        Compact();
        return;
    }
    ++s.iterating;
    const size_t count = s.tasks.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineTask* task = s.tasks[i].get();
        if (task->stopped || task->running || !WaitIsOver(*task)) continue;
        // The condition may have stopped the task.
        if (!task->stopped) Resume(task, task->current);
    }
    --s.iterating;
    Compact();
}

void RoutineScheduler::ResumeConditionsMet() {
    auto& s = S();
    const uint64_t pass = ++s.pass;
    if (!Waits().condition) return;
    ++s.iterating;
    const size_t count = s.tasks.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineTask* task = s.tasks[i].get();
        if (task->stopped || task->running || task->wait.kind != RoutineWait::Kind::Condition) continue;
        if (task->waitPass >= pass || (task->wait.condition && !task->wait.condition())) continue;
        if (!task->stopped) Resume(task, task->current);
    }
    --s.iterating;
    Compact();
}

double RoutineScheduler::NextDue() {
    const double now = Time::unscaledTime();
    // Game time runs timeScale times as fast as unscaled time; stopped, it never gets there.
    auto unscaled = [now](double gameTime) {
        const double scale = Time::timeScale();
        if (!(scale > 0)) return NetworkPump::kNever;
        return now + std::max(0.0, gameTime - Time::time()) / scale;
    };
    const State::Waits& waits = Waits();
    if (waits.nextFrame || waits.endOfFrame || waits.condition) return now;
    double next = NetworkPump::kNever;
    if (waits.seconds < NetworkPump::kNever) next = unscaled(waits.seconds);
    if (waits.realtime < NetworkPump::kNever) next = std::min(next, std::max(now, waits.realtime));
    for (const auto& timer : S().timers)
        if (!timer->cancelled) next = std::min(next, unscaled(timer->due));
    return next;
}

void RoutineScheduler::ResumeEndOfFrame() {
    auto& s = S();
    const uint64_t generation = ++s.endGeneration;
    if (!Waits().endOfFrame) return;
    ++s.iterating;
    const size_t count = s.tasks.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineTask* task = s.tasks[i].get();
        if (task->stopped || task->running || task->wait.kind != RoutineWait::Kind::EndOfFrame) continue;
        if (task->endGeneration < generation) Resume(task, task->current);
    }
    --s.iterating;
    Compact();
}

int64_t RoutineScheduler::AddTimer(Component* owner, std::function<void()> fn, double delay, double period) {
    auto& s = S();
    auto timer =
        std::make_unique<Timer>(Timer{s.nextTimerId++, owner, std::move(fn),
                                      Time::time() + std::max(0.0, delay), period, Time::frameCount()});
    int64_t id = timer->id;
    s.timers.push_back(std::move(timer));
    Own(owner);
    return id;
}

void RoutineScheduler::CancelTimer(Component* owner, int64_t id) {
    if (!Owns(owner)) return;
    for (auto& t : S().timers)
        if (t->id == id && t->owner == owner) Cancel(*t);
    Compact();
}

void RoutineScheduler::CancelTimers(Component* owner) {
    if (!Owns(owner)) return;
    for (auto& t : S().timers)
        if (t->owner == owner) Cancel(*t);
    Compact();
}

bool RoutineScheduler::HasTimers(const Component* owner) {
    if (!Owns(owner)) return false;
    for (auto& t : S().timers)
        if (t->owner == owner && !t->cancelled) return true;
    return false;
}

void RoutineScheduler::RunDueTimers() {
    auto& s = S();
    ++s.iterating;
    const size_t count = s.timers.size();
    for (size_t i = 0; i < count; ++i) {
        Timer* timer = s.timers[i].get();
        if (timer->cancelled || timer->createdFrame >= Time::frameCount()) continue;
        if (Time::time() + kTimeSlack < timer->due) continue;
        if (timer->period > 0) {
            timer->due += timer->period;
        } else {
            Cancel(*timer);
        }
        // A copy: the call may cancel this very timer.
        auto fn = timer->fn;
        if (fn) World::Call(timer->owner, "an invoked function", fn);
    }
    --s.iterating;
    Compact();
}

void RoutineScheduler::Reset() {
    auto& s = S();
    for (auto& t : s.tasks) Finish(t.get());
    s.tasks.clear();
    s.timers.clear();
    s.owned.clear();
    s.garbage = false;
    s.waitsStale = true;
    s.endGeneration = 0;
}

}  // namespace engine
