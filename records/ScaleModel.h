#pragma once

#include "net/wire/Record.h"

// One row of a table of known screen resolutions.
struct ScaleModel {
    int Width = 0;
    int Height = 0;
    float Scale = 0;

    bool operator==(const ScaleModel&) const = default;
};
WIRE_RECORD(ScaleModel, Width, Height, Scale)
