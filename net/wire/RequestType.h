#pragma once
#include "net/wire/Record.h"

// Which channel and handler an envelope belongs to; the server manager routes by it.
enum class RequestType { API = 0, RPC = 1, EVENT = 2 };
WIRE_ENUM(RequestType, API, RPC, EVENT)
