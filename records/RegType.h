#pragma once
#include "net/wire/Record.h"

// How an account was registered; decides how the user is connected to the hub after login.
enum class RegType { MOBILE = 0, FACEBOOK = 1, APPLE = 2, GUEST = 3 };
WIRE_ENUM(RegType, MOBILE, FACEBOOK, APPLE, GUEST)
