#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/wire/JsonReader.h"

namespace wire::detail {

// A simdjson parser for one read, and the text it reads: the caller's own where it has
// kJsonPadding spare bytes, a padded copy otherwise. Each thread keeps one parser warm, so a
// read allocates nothing once the thread has read a text as large; a read started from inside
// another's callback, or a very large text, gets a parser of its own.
template <class Parser>
class ParserLease {
public:
    ParserLease(std::string_view json, std::size_t capacity) : m_slot(Pick(json.size())) {
        m_slot.busy = true;
        if (capacity >= json.size() + kJsonPadding) {
            m_text = json.data();
            m_capacity = capacity;
            return;
        }
        m_slot.buffer.reserve(json.size() + kJsonPadding);
        m_slot.buffer.assign(json);
        m_text = m_slot.buffer.data();
        m_capacity = m_slot.buffer.capacity();
        m_inPlace = false;
    }
    ~ParserLease() { m_slot.busy = false; }
    ParserLease(const ParserLease&) = delete;
    ParserLease& operator=(const ParserLease&) = delete;

    Parser& parser() { return m_slot.parser; }
    const char* text() const { return m_text; }
    std::size_t capacity() const { return m_capacity; }
    // Whether text() is the caller's own, so that views into it outlive the lease.
    bool inPlace() const { return m_inPlace; }

private:
    struct Slot {
        Parser parser;
        std::string buffer;
        bool busy = false;
    };
    static constexpr std::size_t kLargestPooledText = 1 << 20;

    Slot& Pick(std::size_t size) {
        thread_local Slot t_slot;
        return t_slot.busy || size > kLargestPooledText ? m_local.emplace() : t_slot;
    }

    std::optional<Slot> m_local;  // before m_slot, which may refer to it
    Slot& m_slot;
    const char* m_text = nullptr;
    std::size_t m_capacity = 0;
    bool m_inPlace = true;
};

}  // namespace wire::detail
