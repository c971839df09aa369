#pragma once
#include <cstdint>

namespace engine {

// Counts changes to the values widgets show: a label's text, a toggle, a text field, a
// drop-down list's choice. What reads them all (the screen dump, the text view) knows at a
// glance that none changed since it last read them, instead of comparing each one.
class ShownValues {
public:
    static uint64_t version() { return s_version; }
    static void Changed() { ++s_version; }

private:
    static inline uint64_t s_version = 1;
};

}  // namespace engine
