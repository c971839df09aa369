#pragma once
#include <optional>
#include <string>

#include "net/wire/JsonValue.h"
#include "net/wire/Record.h"

// One remote procedure call waiting for the hub connection.
struct RpcRequestModel {
    std::optional<std::string> Method;
    int ActionCode = 0;
    wire::JsonValue Data;

    bool operator==(const RpcRequestModel&) const = default;
};
WIRE_RECORD(RpcRequestModel, Method, ActionCode, Data)
