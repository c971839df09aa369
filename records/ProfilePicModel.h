#pragma once

#include "net/wire/Record.h"

// Part of the service's record set; nothing here builds, sends or reads it.
struct ProfilePicModel {
    int Id = 0;

    bool operator==(const ProfilePicModel&) const = default;
};
WIRE_RECORD(ProfilePicModel, Id)
