/*
 * Scales the screen uniformly into an area; ToScreen inverts the placement that Viewport computes,
 * so the two must agree.
 */
#include "engine/window/WindowLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kDisplayShare = 0.9f;

float FitScale(Vector2 screen, Vector2 area) {
    // Written as a negation so that NaN also yields 0, which makes the viewport empty.
    if (!(screen.x > 0 && screen.y > 0)) return 0;
    return std::min(area.x / screen.x, area.y / screen.y);
}

}  // namespace

Vector2 WindowLayout::WindowSizeFor(Vector2 screen, Vector2 usable) {
    float scale = std::min(1.0f, FitScale(screen, usable * kDisplayShare));
    return {std::max(1.0f, std::floor(screen.x * scale)), std::max(1.0f, std::floor(screen.y * scale))};
}

Rect WindowLayout::Viewport(Vector2 screen, Vector2 window) {
    float scale = FitScale(screen, window);
    float width = screen.x * scale, height = screen.y * scale;
    return {(window.x - width) / 2, (window.y - height) / 2, width, height};
}

Vector2 WindowLayout::ToScreen(Vector2 windowPoint, Vector2 screen, Vector2 window) {
    Rect view = Viewport(screen, window);
    if (!(view.width > 0 && view.height > 0)) return {-1, -1};
    float scale = view.width / screen.x;
    // Window y grows downwards, screen y upwards: a 100×200 screen in a 300×200 window has scale 1
    // and view.x 100, so (150, 50) becomes (50, 150).
    return {(windowPoint.x - view.x) / scale, screen.y - (windowPoint.y - view.y) / scale};
}

}  // namespace engine
