#pragma once
#include "net/wire/Record.h"

// The hubs the connection declares; a hub's wire name is its member name.
enum class Hubs { Event = 0 };
WIRE_ENUM(Hubs, Event)
