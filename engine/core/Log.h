#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Info, Warning, Error };

// The engine's log. Lines pass through unchanged (rich-text colour tags included); Info goes to
// standard output, Warning and Error to standard error. One switch silences everything,
// capture included. Safe to call from any thread.
class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);

    static void SetEnabled(bool enabled);
    static bool enabled();

    // Replaces the console with `sink` (an empty function restores the console); returns the
    // previous sink.
    using Sink = std::function<void(LogType, std::string_view)>;
    static Sink SetSink(Sink sink);
};

// Collects log lines while alive instead of printing them, for tests.
class LogCapture {
public:
    struct Line {
        LogType type;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const;
    std::vector<std::string> texts() const;
    bool Contains(std::string_view fragment) const;
    void Clear();

private:
    struct State;
    std::shared_ptr<State> m_state;
    Log::Sink m_previous;
};

}  // namespace engine
