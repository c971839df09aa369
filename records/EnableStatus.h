#pragma once
#include "net/wire/Record.h"

// An on/off switch as the service sends it.
enum class EnableStatus { DISABLE = 0, ENABLE = 1 };
WIRE_ENUM(EnableStatus, DISABLE, ENABLE)
