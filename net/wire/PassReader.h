#pragma once
// The reader that goes through a JSON text once, filling the records as it goes, with simdjson's
// On-Demand parser. Whatever it cannot read as the parsed document would, it gives up on, and
// ReadJson (JsonReader.h) reads the text from a document instead.
#include <memory>
#include <string>
#include <string_view>

#include "net/wire/JsonReader.h"

namespace wire::detail {

// Hands the root to read and checks that nothing follows it; false when the text is not JSON,
// when read fails, or when the text is one the one pass leaves to the document. The JsonValues
// met on the way are also read as `values` says, if it says anything, and keep `source` (which
// holds the text) instead of copies of their parts, if it is given.
bool ReadInOnePass(std::string_view json, size_t capacity, FunctionRef<bool(JsonReader&)> read,
                   const ValueReading& values = {},
                   const std::shared_ptr<const std::string>& source = nullptr);

}  // namespace wire::detail
