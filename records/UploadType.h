#pragma once
#include "net/wire/Record.h"

// What an uploaded picture is for.
enum class UploadType { PROFILE = 0 };
WIRE_ENUM(UploadType, PROFILE)
