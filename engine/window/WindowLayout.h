#pragma once
#include "engine/core/Vector.h"

namespace engine {

// Where the simulated screen shows inside the desktop window. The screen keeps its aspect:
// it is scaled to fit the window and centred, with bars where the window's aspect differs.
// Window points count pixels from the window's upper-left corner; screen points count the
// screen's pixels from its lower-left corner, as the UI does.
class WindowLayout {
public:
    // A window for the screen on a display whose usable area is `usable`: the screen's aspect,
    // as large as fits in nine tenths of that area (room for the title bar and the panels),
    // never larger than the screen itself, at least one pixel a side.
    static Vector2 WindowSizeFor(Vector2 screen, Vector2 usable);
    // The part of the window that shows the screen.
    static Rect Viewport(Vector2 screen, Vector2 window);
    // The screen point shown at a window point. Points on the bars lie outside the screen.
    static Vector2 ToScreen(Vector2 windowPoint, Vector2 screen, Vector2 window);
};

}  // namespace engine
