#pragma once
#include "net/wire/Record.h"

// Room-operation codes, sent as decimal text under the "Method" key of room requests.
enum class Methods { JoinOrCreateRoom = 1, JoinRandomRoom = 2, JoinRoom = 3, ReJoinRoom = 4, SwitchRoom = 5 };
WIRE_ENUM(Methods, JoinOrCreateRoom, JoinRandomRoom, JoinRoom, ReJoinRoom, SwitchRoom)
