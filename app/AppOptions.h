#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

// What the command line asks of one run of the client.
struct AppOptions {
    std::optional<std::string> settingsFile;  // --settings: a deployment; none: the embedded service
    std::optional<std::string> dataFolder;    // --data: instead of the user's data folder
    std::optional<std::string> deviceFile;    // --device: the simulated phone
    bool headless = false;                    // --headless: the screen as text on standard output
    bool dumpUi = false;                      // --dump-ui: that text is the widget tree, not the view
    std::optional<std::string> screenshot;    // --screenshot: the last frame as PNG at quit
    std::optional<double> quitAfter;          // --quit-after: seconds of running before quitting
    bool back = false;                        // --back: quit through the back key and "Confirm"
    std::vector<std::string> presses;         // --press LABEL, in order: what to press once it shows
    bool verbose = false;                     // --verbose: keep the app's log on
    bool help = false;

    // Fails with the reason when the arguments make no sense.
    static engine::Result<AppOptions> Parse(const std::vector<std::string>& args);
    static const char* Usage();
};
