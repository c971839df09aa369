/*
 * Turns the argument strings into one AppOptions value, or into a Failure that says what is wrong.
 * Parse goes through the list once, left to right, and stops at the first error. An option that
 * takes a value consumes the string after it, whatever that looks like. A repeated single-value
 * option keeps its last value, while the labels to press add up in order.
 */
#include "app/AppOptions.h"

#include <charconv>
#include <cmath>

engine::Result<AppOptions> AppOptions::Parse(const std::vector<std::string>& args) {
    using engine::Failure;
    AppOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i onto the value, so the loop does not read it again as an option; call it once
        // per option. With "--data --headless" the folder becomes "--headless" and headless stays
        // false. At the end of the list it returns null.
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (arg == "--press") {
            const std::string* v = value();
            if (!v || v->empty()) return Failure("--press needs the label of what to press");
            options.presses.push_back(*v);
        } else if (arg == "--settings" || arg == "--data" || arg == "--device" || arg == "--screenshot") {
            const std::string* v = value();
            if (!v) return Failure(arg + " needs a value");
            if (v->empty()) return Failure(arg + " needs a non-empty value");
            (arg == "--settings" ? options.settingsFile
             : arg == "--data"   ? options.dataFolder
             : arg == "--device" ? options.deviceFile
                                 : options.screenshot) = *v;
        } else if (arg == "--quit-after") {
            const std::string* v = value();
            if (!v) return Failure(arg + " needs a value");
            double seconds = 0;
            // from_chars stops at the first character that does not fit: for "5s" it yields 5 with
            // end at the "s", so the comparison with the end of the string is what rejects it.
            // "inf" and "nan" do parse, hence the isfinite test. Zero is accepted.
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), seconds);
            if (ec != std::errc() || end != v->data() + v->size() || !std::isfinite(seconds) || seconds < 0)
                return Failure("--quit-after needs a number of seconds, not '" + *v + "'");
            options.quitAfter = seconds;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--dump-ui") {
            options.dumpUi = true;
        } else if (arg == "--back") {
            options.back = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so a bad argument after --help still fails.
            options.help = true;
        } else {
            return Failure("unknown argument '" + arg + "'");
        }
    }
    // Checked after the loop so that the two options may come in either order. It tests presence,
    // not the number: "--quit-after 0 --back" passes.
    if (options.back && !options.quitAfter)
        return Failure("--back needs --quit-after: it is how the run ends");
    return options;
}

const char* AppOptions::Usage() {
    return "usage: brivane [--settings FILE] [--data DIR] [--device FILE] [--headless [--dump-ui]]\n"
           "               [--screenshot FILE] [--quit-after SECONDS [--back]] [--press LABEL]...\n"
           "               [--verbose]\n"
           "  --settings FILE     the deployment to connect to (JSON); without it the reference\n"
           "                      service runs inside the app on a free loopback port\n"
           "  --data DIR          the app's data folder (default: $XDG_DATA_HOME/brivane)\n"
           "  --device FILE       the simulated phone (JSON device profile)\n"
           "  --headless          no window: print the screen as text each time what it shows\n"
           "                      changes (also when there is no display to open a window on)\n"
           "  --dump-ui           print the whole widget tree instead, for tests and debugging\n"
           "  --screenshot FILE   at quit, write the last drawn frame to FILE as PNG\n"
           "  --quit-after SECS   quit after that many seconds\n"
           "  --back              at quit time press the back key and then \"Confirm\"\n"
           "  --press LABEL       press the button, switch or list with that label once it shows\n"
           "                      (a row's switch by the market's name); given again, the next\n"
           "                      press waits for the one before\n"
           "  --verbose           keep the app's log on\n";
}
