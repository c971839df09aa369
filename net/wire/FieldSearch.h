#pragma once
// What both JSON readers do alike to find the field of a record's member.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "net/wire/JsonReader.h"

namespace wire::detail {

template <class Word>
Word LoadWord(const char* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Member names are short: comparing them in whole words, the last one overlapping, beats a call
// to memcmp for every member of every record. Reads n bytes at both places.
inline bool SameBytes(const char* p, const char* q, size_t n) {
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (LoadWord<uint64_t>(p + i) != LoadWord<uint64_t>(q + i)) return false;
        return LoadWord<uint64_t>(p + n - 8) == LoadWord<uint64_t>(q + n - 8);
    }
    if (n >= 4)
        return LoadWord<uint32_t>(p) == LoadWord<uint32_t>(q) &&
               LoadWord<uint32_t>(p + n - 4) == LoadWord<uint32_t>(q + n - 4);
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

// The index of the field whose name `matches`, or count. Members mostly come in field order, so
// the search starts at `next`, the one after the last match, and wraps around.
template <class Matches>
size_t FindField(const FieldInfo* fields, size_t count, size_t next, Matches matches) {
    for (size_t k = 0; k < count; ++k) {
        const size_t i = next + k < count ? next + k : next + k - count;
        if (matches(fields[i].name)) return i;
    }
    return count;
}

}  // namespace wire::detail
