#pragma once
// The reader that walks a document parsed and checked whole: the fallback of the one-pass reader
// and the judge of every failure (see ReadJson in JsonReader.h).
#include <string>
#include <string_view>

#include "net/wire/JsonReader.h"

namespace wire::detail {

// Parses the text and hands its root to read; on failure error holds the message and where it
// was.
bool ReadFromDocument(std::string_view json, size_t capacity, FunctionRef<bool(JsonReader&)> read,
                      std::string& error);

// The compact form of a valid JSON text, as Serialize would write the same value; `capacity` as
// for ReadFromDocument.
std::string CompactJson(std::string_view json, size_t capacity);

}  // namespace wire::detail
