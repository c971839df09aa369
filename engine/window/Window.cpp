#include "engine/window/Window.h"

#include <SDL.h>

#include <strings.h>
#include <cstdlib>

#include "engine/device/Clipboard.h"
#include "engine/device/Screen.h"
#include "engine/render/FrameBuffer.h"
#include "engine/window/WindowInput.h"
#include "engine/window/WindowLayout.h"

namespace engine {

namespace {

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Without a display server to name, SDL would only probe (and complain) before falling back.
bool NoDisplayNamed() {
    return !Set("SDL_VIDEODRIVER") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY");
}

// SDL falls back to drivers without any display when there is none; those serve only when
// named on purpose.
bool IsWindowlessDriverNotAskedFor() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (strcasecmp(driver, "offscreen") != 0 && strcasecmp(driver, "dummy") != 0)) return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !asked || strcasecmp(asked, driver) != 0;
}

KeyCode ToKeyCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_SPACE:
            return KeyCode::Space;
        default:
            return KeyCode::None;
    }
}

}  // namespace

struct Window::Impl {
    ~Impl() {
        Clipboard::SetBackend({});
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    bool damaged = true;
};

Result<std::unique_ptr<Window>> Window::TryOpen(const std::string& title) {
    if (NoDisplayNamed()) return Failure("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Failure(std::string("no display: ") + SDL_GetError());
    auto impl = std::make_unique<Impl>();  // from here on, it quits the video subsystem
    if (IsWindowlessDriverNotAskedFor()) return Failure("no display");

    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    Vector2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    Vector2 size =
        WindowLayout::WindowSizeFor(screen, {static_cast<float>(usable.w), static_cast<float>(usable.h)});
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    static_cast<int>(size.x), static_cast<int>(size.y),
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) return Failure(std::string("cannot open a window: ") + SDL_GetError());
    impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) return Failure(std::string("cannot draw in the window: ") + SDL_GetError());
    Clipboard::SetBackend([](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; });
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Window::~Window() = default;

void Window::Present(const FrameBuffer& frame) {
    Impl& w = *m_impl;
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    if (!frame.empty()) {
        if (!w.texture || w.textureWidth != frame.width() || w.textureHeight != frame.height()) {
            if (w.texture) SDL_DestroyTexture(w.texture);
            // ARGB8888 is the frame buffer's own layout: native 0xAARRGGBB words.
            w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          frame.width(), frame.height());
            w.textureWidth = frame.width();
            w.textureHeight = frame.height();
        }
        if (w.texture && SDL_UpdateTexture(w.texture, nullptr, frame.data(), frame.stride()) == 0) {
            int outWidth = 0, outHeight = 0;
            SDL_GetRendererOutputSize(w.renderer, &outWidth, &outHeight);
            Rect view = WindowLayout::Viewport(
                {static_cast<float>(frame.width()), static_cast<float>(frame.height())},
                {static_cast<float>(outWidth), static_cast<float>(outHeight)});
            SDL_FRect target{view.x, view.y, view.width, view.height};
            SDL_RenderCopyF(w.renderer, w.texture, nullptr, &target);
        }
    }
    SDL_RenderPresent(w.renderer);
    w.damaged = false;
}

bool Window::damaged() const {
    return m_impl->damaged;
}

void Window::PollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (event.button.button != SDL_BUTTON_LEFT) break;
                Vector2 point(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
                if (event.type == SDL_MOUSEBUTTONDOWN) {
                    WindowInput::PointerDown(point, size());
                } else {
                    WindowInput::PointerUp(point, size());
                }
                break;
            }
            case SDL_MOUSEMOTION:
                if (event.motion.state & SDL_BUTTON_LMASK)
                    WindowInput::PointerMove(
                        {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}, size());
                break;
            case SDL_MOUSEWHEEL: {
                const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                WindowInput::Scroll(
                    {static_cast<float>(event.wheel.mouseX), static_cast<float>(event.wheel.mouseY)}, size(),
                    Vector2(event.wheel.preciseX, event.wheel.preciseY) * flip);
                break;
            }
            case SDL_KEYDOWN:
                if (!event.key.repeat || event.key.keysym.sym == SDLK_BACKSPACE)
                    WindowInput::KeyDown(ToKeyCode(event.key.keysym.sym));
                break;
            case SDL_TEXTINPUT:
                WindowInput::TypeText(event.text.text);
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        WindowInput::Backgrounded(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        WindowInput::Backgrounded(false);
                        m_impl->damaged = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        m_impl->damaged = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                WindowInput::Backgrounded(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                WindowInput::Backgrounded(false);
                break;
            case SDL_QUIT:
                WindowInput::CloseRequested();
                break;
            default:
                break;
        }
    }
}

Vector2 Window::size() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(m_impl->window, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace engine
