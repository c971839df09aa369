#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"

// The body of an HTTP API reply: Data is the cipher text of a BaseDataModel's JSON.
struct ApiDataModel {
    std::optional<std::string> Data;

    bool operator==(const ApiDataModel&) const = default;
};
WIRE_RECORD(ApiDataModel, Data)
