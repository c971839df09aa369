#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/display/Forward.h"
#include "engine/ui/TextView.h"
#include "engine/ui/UIDump.h"
#include "scenes/DeploymentSettings.h"

// The app on the real clock: registers the scenes, loads "Splash" and runs the engine's
// event-driven frame loop (at most 60 frames a second) until the app quits, the run's time is up
// or a stop is asked for (Reactor::Wake wakes the loop for it). After each frame its picture
// goes to one place: the desktop window when a display is there and the run is not headless,
// else the screen as text, printed when what it shows changes: the text view (engine::TextView,
// in colour on a terminal) or, when asked for, the widget tree (engine::UIDump). A screenshot is
// drawn without a window too. The window is shown a frame only when the renderer painted a new
// one (or the window lost its picture), and its events wake the loop: an idle app sleeps. The
// renderer and the window are engine::Display's, whose module a headless run without a
// screenshot never loads.
class AppRunner {
public:
    struct Options {
        bool headless = false;
        bool dumpUi = false;  // the widget tree rather than the text view
        std::optional<double> quitAfter;
        bool back = false;
        bool verbose = false;
        std::optional<std::string> screenshot;  // a PNG of the last frame, written at quit
        std::vector<std::string> presses;       // labels to press, each once it shows
    };

    AppRunner(DeploymentSettings settings, Options options);
    ~AppRunner();

    // The process exit code: the app's own when it quits, 0 when the time is up, 130 after a
    // stop request, 1 when the back-key quit did not happen.
    int Run(const std::atomic<bool>& stopRequested);

    static constexpr double kFrameRate = 60;

private:
    // True when the picture changed.
    bool Present();
    // The quit-time sequence of --back; true once it has done what it can.
    bool PressBackAndConfirm();
    // The next of the presses, once what it names can be pressed.
    void PressNext();
    void SayGoodbye(engine::FrameLoop& loop);
    void DeliverPushToken();

    DeploymentSettings m_settings;
    Options m_options;
    engine::UIDump m_screen;
    std::unique_ptr<engine::TextView> m_view;
    int m_backStep = 0;
    size_t m_pressed = 0;  // of the presses
    double m_backStarted = 0;
    std::unique_ptr<engine::Display> m_display;  // with a window or a screenshot to take
};
