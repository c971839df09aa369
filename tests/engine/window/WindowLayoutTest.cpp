#include "engine/window/WindowLayout.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr Vector2 kPhone{1080, 2340};

TEST(WindowLayoutTest, TheWindowIsPortraitWithThePhonesAspectAndFitsTheDisplay) {
    struct Case {
        Vector2 usable, window;
    };
    const Case cases[] = {
        {{1920, 1050}, {436, 945}},  // a landscape desktop: as tall as fits
        {{1024, 768}, {319, 691}},
        {{600, 4000}, {540, 1170}},    // a tall, narrow one: as wide as fits
        {{4000, 4000}, {1080, 2340}},  // never larger than the phone
        {{0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        Vector2 size = WindowLayout::WindowSizeFor(kPhone, c.usable);
        EXPECT_EQ(size, c.window) << c.usable.x << "x" << c.usable.y;
    }
}

TEST(WindowLayoutTest, WindowPointsMapToScreenPointsWithTheOriginAtTheBottomLeft) {
    struct Case {
        Vector2 window, point, screen;
    };
    const Case cases[] = {
        {{540, 1170}, {0, 0}, {0, 2340}},        // half size: the window's top-left
        {{540, 1170}, {270, 585}, {540, 1170}},  // the centre
        {{540, 1170}, {540, 1170}, {1080, 0}},   // the bottom-right
        {{540, 1170}, {100, 1000}, {200, 340}},
        // A window wider than the phone's aspect: bars left and right of a 540 x 1170 view.
        {{740, 1170}, {100, 1170}, {0, 0}},
        {{740, 1170}, {50, 585}, {-100, 1170}},  // on a bar: outside the screen
    };
    for (const Case& c : cases) {
        Vector2 screen = WindowLayout::ToScreen(c.point, kPhone, c.window);
        EXPECT_FLOAT_EQ(screen.x, c.screen.x) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(screen.y, c.screen.y) << c.point.x << "," << c.point.y;
    }
}

TEST(WindowLayoutTest, TheViewportIsCentredBetweenBars) {
    EXPECT_EQ(WindowLayout::Viewport(kPhone, {740, 1170}), (Rect{100, 0, 540, 1170}));
    EXPECT_EQ(WindowLayout::Viewport(kPhone, {540, 1370}), (Rect{0, 100, 540, 1170}));
}

}  // namespace
}  // namespace engine
