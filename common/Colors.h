#pragma once
#include <cstdint>

#include "net/wire/Record.h"

namespace Orvel::Library {

// Colours that log lines and labels are tinted with. Members 0 to 20 are the renderer's own
// colour names; the others carry fixed codes (see Extensions::ColorCode).
enum class Colors : int32_t {
    aqua = 0,
    black = 1,
    blue = 2,
    brown = 3,
    cyan = 4,
    darkblue = 5,
    fuchsia = 6,
    green = 7,
    grey = 8,
    lightblue = 9,
    lime = 10,
    magenta = 11,
    maroon = 12,
    navy = 13,
    olive = 14,
    purple = 15,
    red = 16,
    silver = 17,
    teal = 18,
    white = 19,
    yellow = 20,
    boldYellow = 21,
    boldGreen = 22,
    boldRed = 23,
    boldBlue = 24,
    hintgreen = 25,
};
WIRE_ENUM(Colors, aqua, black, blue, brown, cyan, darkblue, fuchsia, green, grey, lightblue, lime, magenta,
          maroon, navy, olive, purple, red, silver, teal, white, yellow, boldYellow, boldGreen, boldRed,
          boldBlue, hintgreen)

}  // namespace Orvel::Library
