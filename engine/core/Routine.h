#pragma once
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

// What a routine can wait for. Every wait but WaitForEndOfFrame resumes at the earliest in
// the next frame's routine phase, never in the frame in which the wait began.
struct WaitForSeconds {
    double seconds = 0;  // game time (scaled by Time::timeScale)
};
struct WaitForSecondsRealtime {
    double seconds = 0;  // unscaled time
};
struct NextFrame {};
// Resumes in the end-of-frame phase of the current frame (of the next one when awaited during
// that phase or between frames).
struct WaitForEndOfFrame {};
struct WaitUntil {
    std::function<bool()> condition;  // checked once per frame in the routine phase
};
struct WaitWhile {
    std::function<bool()> condition;
};

// Any object that says when it is finished can be awaited by reference (`co_await request;`):
// IsDone() is checked once per frame in the routine phase. The object must outlive the wait.
template <class T>
concept Waitable = requires(const T& t) {
    { t.IsDone() } -> std::convertible_to<bool>;
};

// The handle StartCoroutine returns, for StopCoroutine. A default handle refers to nothing.
// It is itself Waitable: `co_await other;` waits until that routine has finished.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(uint64_t id) : m_id(id) {}

    uint64_t id() const { return m_id; }
    explicit operator bool() const { return m_id != 0; }
    bool IsRunning() const;
    bool IsDone() const { return !IsRunning(); }
    bool operator==(const Coroutine&) const = default;

private:
    uint64_t m_id = 0;
};

class Routine;
namespace detail {
struct RoutineTask;
struct RoutineWait {
    enum class Kind { Seconds, Realtime, NextFrame, EndOfFrame, Condition };
    Kind kind = Kind::NextFrame;
    double seconds = 0;
    std::function<bool()> condition;  // Condition: resume when it returns true
};
// Records what the task waits for and which frame of the chain to resume.
void SuspendTask(RoutineTask* task, std::coroutine_handle<> current, RoutineWait wait);
bool TaskAlive(RoutineTask* task);
void FailTask(RoutineTask* task);
}  // namespace detail

// A routine: a coroutine owned by a component and resumed by the frame loop. Write it as a
// function returning Routine and start it with Component::StartCoroutine, which runs its first
// step at once. Take parameters by value: the frame outlives the caller's temporaries.
//
//     engine::Routine Blink() { while (true) { Toggle(); co_await engine::WaitForSeconds{0.5}; } }
//     m_blink = StartCoroutine(Blink());
//
// `co_await Child();` runs a nested routine to completion (its first step at once) and then
// continues; an exception escaping a routine is logged and ends the whole routine.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(m_handle); }
    bool done() const { return !m_handle || m_handle.done(); }
    Handle handle() const { return m_handle; }

private:
    explicit Routine(Handle handle) : m_handle(handle) {}
    void Reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }

    struct SuspendAwaiter {
        detail::RoutineTask* task;
        detail::RoutineWait wait;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { detail::SuspendTask(task, h, std::move(wait)); }
        void await_resume() const noexcept {}
    };
    // Owns the child frame while the parent waits on it; the child's first step runs at once.
    struct ChildAwaiter {
        Handle child;
        detail::RoutineTask* task;
        ChildAwaiter(Handle c, detail::RoutineTask* t) : child(c), task(t) {}
        ChildAwaiter(ChildAwaiter&& other) noexcept
            : child(std::exchange(other.child, {})), task(other.task) {}
        ~ChildAwaiter() {
            if (child) child.destroy();
        }
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) {
            auto& promise = child.promise();
            promise.task = task;
            promise.parent = parent;
            return child;
        }
        void await_resume() const noexcept {}
    };
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            auto& promise = h.promise();
            if (promise.parent && detail::TaskAlive(promise.task)) return promise.parent;
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

public:
    struct promise_type {
        detail::RoutineTask* task = nullptr;
        std::coroutine_handle<> parent;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        SuspendAwaiter await_transform(WaitForSeconds w) {
            return {task, {detail::RoutineWait::Kind::Seconds, w.seconds, {}}};
        }
        SuspendAwaiter await_transform(WaitForSecondsRealtime w) {
            return {task, {detail::RoutineWait::Kind::Realtime, w.seconds, {}}};
        }
        SuspendAwaiter await_transform(NextFrame) {
            return {task, {detail::RoutineWait::Kind::NextFrame, 0, {}}};
        }
        SuspendAwaiter await_transform(WaitForEndOfFrame) {
            return {task, {detail::RoutineWait::Kind::EndOfFrame, 0, {}}};
        }
        SuspendAwaiter await_transform(WaitUntil w) {
            return {task, {detail::RoutineWait::Kind::Condition, 0, std::move(w.condition)}};
        }
        SuspendAwaiter await_transform(WaitWhile w) {
            return {task,
                    {detail::RoutineWait::Kind::Condition, 0, [c = std::move(w.condition)] { return !c(); }}};
        }
        template <Waitable W>
        SuspendAwaiter await_transform(W& waitable) {
            const W* target = &waitable;
            return {task, {detail::RoutineWait::Kind::Condition, 0, [target] { return target->IsDone(); }}};
        }
        SuspendAwaiter await_transform(Coroutine other) {
            return {task, {detail::RoutineWait::Kind::Condition, 0, [other] { return other.IsDone(); }}};
        }
        ChildAwaiter await_transform(Routine&& child) { return {std::exchange(child.m_handle, {}), task}; }
        ChildAwaiter await_transform(Routine& child) { return {std::exchange(child.m_handle, {}), task}; }
    };

private:
    Handle m_handle;
};

}  // namespace engine
