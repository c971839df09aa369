#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/DeviceTypes.h"

namespace engine {

// Facts about the running app and the few requests it makes of its host. Facts come from
// DeviceProfile::Current(); requests (quit, open an address) are recorded so tests and the
// runner can see them.
class Application {
public:
    static std::string version();
    static std::string identifier();
    static std::string installerName();
    static RuntimePlatform platform();
    // The folders are created (user-only) the first time they are asked for.
    static std::string persistentDataPath();
    static std::string temporaryCachePath();
    // The profile's downloadsPath, created (for the user, like any folder of theirs) when it is
    // first asked for; empty when the profile names none.
    static std::string downloadsPath();
    // The desktop's downloads folder: $XDG_DOWNLOAD_DIR, else the one the user's
    // user-dirs.dirs names, else ~/Downloads.
    static std::string DesktopDownloadsFolder();
    static NetworkReachability internetReachability();
    // Whether what would blink or move should stand still: the profile's reduceMotion; when it
    // says nothing, the desktop's answer if it was asked (FollowDesktopReducedMotion), else off.
    static bool reduceMotion();
    // The desktop's own wish, where it has one: GNOME's enable-animations switched off (asked
    // of gsettings, when it is installed). False when nothing says so.
    static bool DesktopPrefersReducedMotion();
    // Asks that on a thread of its own, for reduceMotion to take when first asked: a start-up
    // goes on while gsettings runs, and only what blinks waits for its answer.
    static void FollowDesktopReducedMotion();

    // Keep running while not in the foreground; the desktop always does, the flag is kept.
    static inline bool runInBackground = false;

    // Asks the runner to stop after the current frame; the caller keeps running until then.
    static void Quit(int exitCode = 0);
    static bool isQuitRequested();
    static int quitExitCode();

    // Recorded always; handed to xdg-open only when the profile's allowOpenURL is set and the
    // text starts with a scheme ("https:", "mailto:"), so it can never read as an option.
    static void OpenURL(std::string_view url);
    static const std::vector<std::string>& openedURLs();

    // Forgets recorded quits and addresses.
    static void ClearRecords();
};

}  // namespace engine
