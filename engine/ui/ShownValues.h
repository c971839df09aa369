#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Counts changes to the values widgets show: a label's text, a toggle, a text field (a
// drop-down list's choice is not counted; readers compare it each time). What reads them all
// (the screen dump, the text view) knows at a glance that none changed since it last read them,
// instead of comparing each one. Each change names the value (its address), and the last few
// are kept, so that a reader that read only some values (a clock it leaves out ticks) can tell
// the changes since are none of them.
class ShownValues {
public:
    static uint64_t version() { return s_version; }
    static void Changed(const void* value) {
        s_changed[s_version % kKept] = value;
        ++s_version;
    }
    // Whether any value changed since `version` (an earlier version()) may be one for which
    // `read` holds: true also when more changed than are kept.
    template <class Read>
    static bool AnyChangedSince(uint64_t version, Read read) {
        if (s_version - version > kKept) return true;
        for (uint64_t v = version; v < s_version; ++v)
            if (read(s_changed[v % kKept])) return true;
        return false;
    }

    // What one reader read, as the values' addresses: whether any of them may have changed
    // since it last found them as it had read them.
    class Reading {
    public:
        // The values read, in any order, as they were when the Reading was made.
        void Set(std::vector<const void*> values);
        // True, and seen now, when none of the values read changed since they were last seen;
        // false when one may have, to be compared (and then Seen, when they still read the same).
        bool Unchanged() const;
        void Seen() const { m_seen = version(); }

    private:
        std::vector<const void*> m_values;    // in order
        mutable uint64_t m_seen = version();  // the last version the values were found as read
    };

private:
    static constexpr size_t kKept = 64;
    static inline uint64_t s_version = 1;
    static inline std::array<const void*, kKept> s_changed{};
};

}  // namespace engine
