#pragma once
// Engine-private: the server-sent events reader of the hub transport.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Splits a text/event-stream body, fed in pieces of any size, into the data of its events. Lines
// may end in CR LF, LF or CR; only "data" fields matter here (several join with LF); comments
// and other fields are skipped.
class EventStreamParser {
public:
    explicit EventStreamParser(std::size_t maxEvent = 4 * 1024 * 1024) : m_maxEvent(maxEvent) {}

    // Calls onEvent for each event completed by `chunk`. False when an event outgrows the limit;
    // the stream is then unusable.
    bool Feed(std::string_view chunk, const std::function<void(const std::string& data)>& onEvent);

private:
    void EndLine(const std::function<void(const std::string&)>& onEvent);

    std::size_t m_maxEvent;
    std::string m_line;
    std::string m_data;
    bool m_hasData = false;
    bool m_afterCr = false;
};

}  // namespace engine
