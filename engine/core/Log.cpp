/*
 * Routes each log line to one replaceable sink, or to the console when none is set. The three
 * level methods funnel into Write, which checks the atomic switch first, so a disabled log reaches
 * neither sink nor console. LogCapture builds on SetSink: it installs a sink that appends to its
 * own state and puts the previous one back when destroyed.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace engine {

namespace {
std::atomic<bool> s_enabled{true};
std::mutex s_mutex;
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

void Write(LogType type, std::string_view message) {
    if (!s_enabled.load()) return;
    Log::Sink sink;
    {
        // The sink is copied under the lock but called after its release, so a sink may itself log
        // or call SetSink without deadlocking on this non-recursive mutex.
        std::lock_guard lock(s_mutex);
        sink = CurrentSink();
    }
    if (sink) {
        sink(type, message);
        return;
    }
    std::FILE* out = type == LogType::Info ? stdout : stderr;
    std::lock_guard lock(s_mutex);
    std::fwrite(message.data(), 1, message.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}
}  // namespace

void Log::Info(std::string_view message) {
    Write(LogType::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogType::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogType::Error, message);
}

void Log::SetEnabled(bool enabled) {
    s_enabled.store(enabled);
}
bool Log::enabled() {
    return s_enabled.load();
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(s_mutex);
    return std::exchange(CurrentSink(), std::move(sink));
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<Line> lines;
};

LogCapture::LogCapture() : m_state(std::make_shared<State>()) {
    // The sink shares ownership of the state, so a Write on another thread that copied it earlier
    // can still append after the capture is gone.
    m_previous = Log::SetSink([state = m_state](LogType type, std::string_view text) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back({type, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    // Nested captures must end in reverse order of creation, or an outdated sink is reinstated.
    Log::SetSink(std::move(m_previous));
}

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->lines;
}

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> out;
    for (auto& line : lines()) out.push_back(line.text);
    return out;
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (auto& line : lines())
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(m_state->mutex);
    m_state->lines.clear();
}

}  // namespace engine
