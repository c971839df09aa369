/*
 * Opens a desktop window through SDL, copies the painted frame into it and passes its events on to
 * WindowInput. TryOpen builds the Impl step by step, and its destructor undoes whatever was
 * reached when a step fails. Present fits the frame into the window surface, whole or by changed
 * rectangles; PollEvents drains the SDL queue and then arms the display watch. The two meet in the
 * damaged flag: window events set it, and the next Present that reaches the window surface paints
 * everything and clears it.
 */
#include "engine/window/Window.h"

#include <SDL.h>

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/device/Clipboard.h"
#include "engine/device/Screen.h"
#include "engine/display/Display.h"
#include "engine/render/FrameBuffer.h"
#include "engine/window/DisplayWatch.h"
#include "engine/window/WindowInput.h"
#include "engine/window/WindowLayout.h"

namespace engine {

namespace {

// SDL falls back to drivers without any display when there is none; those serve only when
// named on purpose.
bool IsWindowlessDriverNotAskedFor() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // No current driver counts as false here, since there is nothing to reject. strcasecmp returns
    // 0 for equal names.
    if (!driver || (strcasecmp(driver, "offscreen") != 0 && strcasecmp(driver, "dummy") != 0)) return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !asked || strcasecmp(asked, driver) != 0;
}

// Keys without an entry give None, which PollEvents still hands to KeyDown. Typed characters come
// separately, as SDL_TEXTINPUT. SDLK_AC_BACK is the back key of Android, treated as Escape.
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
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

}  // namespace

struct Window::Impl {
    // Runs for a half-opened window too, hence the null checks. The order matters: the watch ends
    // its wait while the display connection is still open, the clipboard backend goes before the
    // SDL video it calls, and the window is destroyed before the subsystem quits.
    ~Impl() {
        watch.reset();
        Clipboard::SetBackend({});
        if (frameSurface) SDL_FreeSurface(frameSurface);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The frame's pixels as an SDL surface in the window surface's format where that has the
    // frame's layout (the usual 32-bit xRGB), made again when either changes.
    SDL_Surface* FrameSurface(const FrameBuffer& frame, const SDL_Surface* out) {
        const Uint32 format =
            SameLayout(out->format) ? out->format->format : Uint32{SDL_PIXELFORMAT_ARGB8888};
        // The surface wraps the frame's pixels without copying them, so new contents at the same
        // address need no new surface. Freeing it leaves the pixels alone, as they belong to the
        // frame.
        if (frameSurface && frameSurface->pixels == frame.data() && frameSurface->w == frame.width() &&
            frameSurface->h == frame.height() && frameSurface->format->format == format)
            return frameSurface;
        if (frameSurface) SDL_FreeSurface(frameSurface);
        // The const_cast is needed for SDL's signature; the surface serves just as the source of
        // copies. On failure this is null, and Present paints black.
        frameSurface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(frame.data()), frame.width(),
                                                          frame.height(), 32, frame.stride(), format);
        return frameSurface;
    }

    // 32 bits a pixel, red, green and blue in the low three bytes as the frame has them.
    static bool SameLayout(const SDL_PixelFormat* f) {
        // The alpha mask is not compared, so a format with an unused top byte passes as well as
        // one with alpha there.
        return f->BitsPerPixel == 32 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
               f->Bmask == 0x000000FFu;
    }

    // Copies `source` (frame pixels) to `target` (window pixels), scaled by bilinear sampling
    // where the sizes differ and the layouts agree.
    static void Copy(SDL_Surface* from, SDL_Rect source, SDL_Surface* to, SDL_Rect target) {
        // The rectangles are taken by value because SDL_BlitSurface writes the clipped area back
        // into the target. SDL_SoftStretchLinear needs both surfaces in one format; SDL_BlitScaled
        // converts between formats.
        if (source.w == target.w && source.h == target.h) {
            SDL_BlitSurface(from, &source, to, &target);
        } else if (from->format->format == to->format->format) {
            SDL_SoftStretchLinear(from, &source, to, &target);
        } else {
            SDL_BlitScaled(from, &source, to, &target);
        }
    }

    SDL_Window* window = nullptr;
    SDL_Surface* frameSurface = nullptr;
    // True from the start, so the first frame is painted whole whatever list of changes comes with
    // it.
    bool damaged = true;
    std::unique_ptr<DisplayWatch> watch;
};

Result<std::unique_ptr<Window>> Window::TryOpen(const std::string& title) {
    // Without a display server to name, SDL would only probe (and complain) before falling back.
    if (!Display::Named()) return Failure("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Failure(std::string("no display: ") + SDL_GetError());
    auto impl = std::make_unique<Impl>();  // from here on, it quits the video subsystem
    if (IsWindowlessDriverNotAskedFor()) return Failure("no display");

    SDL_Rect usable{0, 0, 0, 0};
    // The usable bounds leave out areas such as a taskbar. Where they cannot be had, the full
    // bounds of the first display stand in.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    Vector2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    Vector2 size =
        WindowLayout::WindowSizeFor(screen, {static_cast<float>(usable.w), static_cast<float>(usable.h)});
    // The frame is painted in memory: its changed rectangles go to the window's own framebuffer
    // (shared memory on X11) rather than through a GPU texture, which on a display without a
    // GPU would load a software OpenGL stack for nothing. SDL_FRAMEBUFFER_ACCELERATION in the
    // environment still chooses otherwise.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // With high DPI allowed, the surface may have more pixels than the window has units, so
    // Present measures the surface and the pointer events go with size().
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    static_cast<int>(size.x), static_cast<int>(size.y),
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) return Failure(std::string("cannot open a window: ") + SDL_GetError());
    // Asking for the surface now reports a failure to the caller; in Present a missing surface
    // just means that nothing is drawn.
    if (!SDL_GetWindowSurface(impl->window))
        return Failure(std::string("cannot draw in the window: ") + SDL_GetError());
    // Set once the window is up, and taken off again by ~Impl. SDL returns 0 on success, which
    // becomes true.
    Clipboard::SetBackend([](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; });
    impl->watch = DisplayWatch::For(impl->window);
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Window::~Window() = default;

void Window::Present(const FrameBuffer& frame) {
    // An empty list of changes stands for the whole frame.
    Present(frame, {});
}

void Window::Present(const FrameBuffer& frame, const std::vector<Rect>& changed) {
    Impl& w = *m_impl;
    // Fetched on each call, since SDL makes a new surface when the window is resized and the old
    // pointer is then invalid. Returning on null leaves the damaged flag set for a later call.
    SDL_Surface* out = SDL_GetWindowSurface(w.window);
    if (!out) return;
    SDL_Surface* in = frame.empty() ? nullptr : w.FrameSurface(frame, out);
    if (!in) {
        SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
        SDL_UpdateWindowSurface(w.window);
        w.damaged = false;
        return;
    }
    const Rect view =
        WindowLayout::Viewport({static_cast<float>(frame.width()), static_cast<float>(frame.height())},
                               {static_cast<float>(out->w), static_cast<float>(out->h)});
    // Both paths below use this rounded rectangle, so a partial copy lands on the same pixels as a
    // full one.
    const int viewX = static_cast<int>(std::lround(view.x)), viewY = static_cast<int>(std::lround(view.y));
    const int viewWidth = static_cast<int>(std::lround(view.width)),
              viewHeight = static_cast<int>(std::lround(view.height));
    if (w.damaged || changed.empty()) {
        // The view may be smaller than the window, so the bars around it are cleared of what an
        // earlier size left there.
        SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
        Impl::Copy(in, {0, 0, frame.width(), frame.height()}, out, {viewX, viewY, viewWidth, viewHeight});
        SDL_UpdateWindowSurface(w.window);
        w.damaged = false;
        return;
    }
    // Each changed rectangle (screen pixels, y up) with a margin for the sampling at its edge, in
    // frame rows (y down), and where it lands in the window.
    const double scaleX = static_cast<double>(viewWidth) / frame.width(),
                 scaleY = static_cast<double>(viewHeight) / frame.height();
    constexpr int kMargin = 2;
    std::vector<SDL_Rect> shown;
    for (const Rect& r : changed) {
        // Rounds outward before adding the margin: x from 10.4 to 20.2 gives 8 to 23, then clamped
        // to the frame.
        const int x0 = std::max(0, static_cast<int>(std::floor(r.xMin())) - kMargin);
        const int x1 = std::min(frame.width(), static_cast<int>(std::ceil(r.xMax())) + kMargin);
        // Flips y, so the upper edge gives the first row: in a frame 100 high, y from 10 to 20
        // gives rows 78 to 92.
        const int y0 = std::max(0, frame.height() - static_cast<int>(std::ceil(r.yMax())) - kMargin);
        const int y1 =
            std::min(frame.height(), frame.height() - static_cast<int>(std::floor(r.yMin())) + kMargin);
        // A rectangle outside the frame ends up reversed and is skipped: x from 105 to 110 in a
        // frame 100 wide gives 103 to 100.
        if (x1 <= x0 || y1 <= y0) continue;
        // Rounds outward again so that partly covered window pixels are refreshed: at scale 1.5, 8
        // to 23 becomes 12 to 35.
        const int tx0 = viewX + static_cast<int>(std::floor(x0 * scaleX)),
                  tx1 = viewX + static_cast<int>(std::ceil(x1 * scaleX));
        const int ty0 = viewY + static_cast<int>(std::floor(y0 * scaleY)),
                  ty1 = viewY + static_cast<int>(std::ceil(y1 * scaleY));
        const SDL_Rect target{tx0, ty0, tx1 - tx0, ty1 - ty0};
        Impl::Copy(in, {x0, y0, x1 - x0, y1 - y0}, out, target);
        shown.push_back(target);
    }
    // One update for the whole list; the rest of the window keeps what it showed.
    if (!shown.empty()) SDL_UpdateWindowSurfaceRects(w.window, shown.data(), static_cast<int>(shown.size()));
}

// Reads back from the window surface, in its own pixels with y down, so bars and scaling are
// included. A point outside, or a format that is not four bytes a pixel, gives a default Color32.
Color32 Window::ShownPixel(int x, int y) const {
    SDL_Surface* out = SDL_GetWindowSurface(m_impl->window);
    if (!out || x < 0 || y < 0 || x >= out->w || y >= out->h || out->format->BytesPerPixel != 4) return {};
    // The pitch is in bytes and may exceed the row's pixels, so the row is found by bytes before
    // the cast to 32-bit pixels.
    const auto* row = static_cast<const uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], out->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

bool Window::damaged() const {
    return m_impl->damaged;
}

// When false, window events do not wake the reactor, and the loop has to come round to PollEvents
// by itself.
bool Window::WakesTheLoop() const {
    return m_impl->watch != nullptr;
}

// Empties the queue without waiting. The result is true for any event taken, including those
// ignored below.
bool Window::PollEvents() {
    bool any = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        any = true;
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
                // Movement counts as a drag, so it is passed on just while the left button is
                // held.
                if (event.motion.state & SDL_BUTTON_LMASK)
                    WindowInput::PointerMove(
                        {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}, size());
                break;
            case SDL_MOUSEWHEEL: {
                // SDL marks reversed ("natural") scrolling as flipped; the sign undoes it, so 1.5
                // reported as flipped is passed on as -1.5.
                const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                WindowInput::Scroll(
                    {static_cast<float>(event.wheel.mouseX), static_cast<float>(event.wheel.mouseY)}, size(),
                    Vector2(event.wheel.preciseX, event.wheel.preciseY) * flip);
                break;
            }
            case SDL_KEYDOWN: {
                // Held down, the keys that delete and move go on; the others act once.
                const KeyCode key = ToKeyCode(event.key.keysym.sym);
                const bool repeats = key == KeyCode::Backspace || key == KeyCode::Tab ||
                                     key == KeyCode::UpArrow || key == KeyCode::DownArrow ||
                                     key == KeyCode::LeftArrow || key == KeyCode::RightArrow;
                if (!event.key.repeat || repeats)
                    WindowInput::KeyDown(key, (event.key.keysym.mod & KMOD_SHIFT) != 0);
                break;
            }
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
                        // The contents may be lost while the window was away, so coming back also
                        // asks for a full repaint. Maximizing counts, as it can bring back a
                        // minimized window.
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
                // Passes the request on and nothing more: the window stays open and the remaining
                // events are still handled.
                WindowInput::CloseRequested();
                break;
            default:
                break;
        }
    }
    // Calling this on every poll is cheap, as Arm does nothing while a wait is pending.
    if (m_impl->watch) m_impl->watch->Arm();
    return any;
}

// In window units, the same as SDL's pointer coordinates, which is why the two are passed
// together.
Vector2 Window::size() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(m_impl->window, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace engine
