#pragma once
#include "net/wire/Record.h"

// What the device's network monitor reports.
enum class InternetState { Connect = 0, Disconnect = 1 };
WIRE_ENUM(InternetState, Connect, Disconnect)
