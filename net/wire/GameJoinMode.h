#pragma once
#include "net/wire/Record.h"

// Ways of entering a room.
enum class GameJoinMode { RandomJoin = 0, Join = 1, CreateAndJoin = 2 };
WIRE_ENUM(GameJoinMode, RandomJoin, Join, CreateAndJoin)
