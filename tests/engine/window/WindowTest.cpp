#include "engine/window/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/device/Application.h"
#include "engine/device/DeviceProfile.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Each case sets the environment SDL reads when the window opens; CTest runs every case in
// a process of its own.
class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        DeviceProfile::Reset();
    }
};

TEST_F(WindowTest, NoWindowOpensWithoutADisplay) {
    auto none = Window::TryOpen("Brivane Results");
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.Error().empty());
    // A display that cannot be reached leaves SDL only its windowless fallback: still none.
    setenv("DISPLAY", ":987", 1);
    EXPECT_FALSE(Window::TryOpen("Brivane Results"));
}

TEST_F(WindowTest, AWindowlessDriverAskedForByNameOpensAPortraitWindowThatShowsFrames) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto opened = Window::TryOpen("Brivane Results");
    ASSERT_TRUE(opened) << opened.Error();
    auto& window = *opened;
    Vector2 size = window->size();
    EXPECT_GT(size.y, size.x);
    EXPECT_NEAR(size.x / size.y, 1080.0f / 2340, 0.01f);
    FrameBuffer frame;
    frame.Resize(1080, 2340);
    window->Present(frame);
    window->Present(FrameBuffer{});
    window->PollEvents();
}

TEST_F(WindowTest, AChangedPartOfTheFrameIsShownAnewAndTheRestAsItWas) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto opened = Window::TryOpen("Brivane Results");
    ASSERT_TRUE(opened) << opened.Error();
    auto& window = *opened;
    FrameBuffer frame;
    frame.Resize(1080, 2340);
    auto paint = [&](int top, int bottom, uint32_t colour) {  // frame rows, top row first
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 1080; ++x) frame.data()[y * 1080 + x] = colour;
    };
    paint(0, 2340, 0xFFFF0000u);
    window->Present(frame);
    // Window points as the frame's fractions (the window is scaled to fit the display).
    const Vector2 size = window->size();
    auto shown = [&](float fx, float fy) {
        return window->ShownPixel(static_cast<int>(fx * size.x), static_cast<int>(fy * size.y));
    };
    EXPECT_EQ(shown(0.5f, 0.5f), Color32(255, 0, 0, 255));

    // The lower quarter turns blue and is named; the upper quarter turns green unnamed.
    paint(1755, 2340, 0xFF0000FFu);
    paint(0, 585, 0xFF00FF00u);
    window->Present(frame, {Rect{0, 0, 1080, 585}});
    EXPECT_EQ(shown(0.5f, 0.9f), Color32(0, 0, 255, 255));
    EXPECT_EQ(shown(0.5f, 0.1f), Color32(255, 0, 0, 255));
    EXPECT_EQ(shown(0.5f, 0.5f), Color32(255, 0, 0, 255));
    // Without names, all of it.
    window->Present(frame, {});
    EXPECT_EQ(shown(0.5f, 0.1f), Color32(0, 255, 0, 255));
}

TEST_F(WindowTest, ItsEventsReachTheUiAndTheApplication) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto opened = Window::TryOpen("Brivane Results");
    ASSERT_TRUE(opened);
    auto& window = *opened;
    Engine::Reset();
    Application::ClearRecords();
    UIRenderer renderer;  // the canvas covers the phone's screen
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* object = GameObject::Create("BtnShare", canvas->transform());
    object->AddComponent<RectTransform>()->SetSizeDelta({400, 400});  // in the middle of the screen
    object->AddComponent<Image>();
    int clicks = 0;
    object->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });

    auto push = [](Uint32 type, auto fill) {
        SDL_Event event{};
        event.type = type;
        fill(event);
        SDL_PushEvent(&event);
    };
    const int x = static_cast<int>(window->size().x / 2), y = static_cast<int>(window->size().y / 2);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
        push(type, [&](SDL_Event& e) { e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y; });
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})  // the right button does nothing
        push(type, [&](SDL_Event& e) { e.button.button = SDL_BUTTON_RIGHT, e.button.x = x, e.button.y = y; });
    push(SDL_KEYDOWN, [](SDL_Event& e) { e.key.keysym.sym = SDLK_ESCAPE; });
    window->PollEvents();
    EXPECT_EQ(clicks, 1);
    Engine::Tick(1.0 / 60);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_FALSE(Application::isQuitRequested());
    // Minimised, the app is in the background until the window comes back.
    for (auto [change, paused] : {std::pair{SDL_WINDOWEVENT_MINIMIZED, true},
                                  {SDL_WINDOWEVENT_RESTORED, false},
                                  {SDL_WINDOWEVENT_HIDDEN, true},
                                  {SDL_WINDOWEVENT_SHOWN, false}}) {
        push(SDL_WINDOWEVENT,
             [change = change](SDL_Event& e) { e.window.event = static_cast<Uint8>(change); });
        window->PollEvents();
        EXPECT_EQ(Engine::applicationPaused(), paused) << int(change);
    }
    push(SDL_QUIT, [](SDL_Event&) {});
    window->PollEvents();
    EXPECT_TRUE(Application::isQuitRequested());
    Engine::Reset();
}

}  // namespace
}  // namespace engine
