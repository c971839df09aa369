/*
 * Takes the process from its arguments to its exit code: device profile, folders, deployment
 * settings, then the runner. Each stage relies on the one before, since the profile decides the
 * folders and the embedded service keeps its files in the data folder. Unusable arguments,
 * profiles or settings exit with 2, a folder or embedded service that fails with 1; otherwise the
 * runner's code is returned.
 */
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/AppRunner.h"
#include "app/EmbeddedService.h"
#include "engine/core/Reactor.h"
#include "engine/device/Application.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/File.h"
#include "engine/store/KeyStore.h"
#include "scenes/DeploymentSettings.h"

namespace {

std::atomic<bool> g_stop{false};

// The flag is set before the wake: a loop woken first could look, find nothing and sleep again.
// Only async-signal-safe work may be done here.
extern "C" void OnSignal(int) {
    g_stop = true;
    engine::Reactor::Wake();
}

int Fail(const std::string& message, int code = 1) {
    std::cerr << "brivane: " << message << '\n';
    return code;
}

// The app keeps its preferences, login and keys in the data folder: one it cannot write to, or a
// key store it cannot use, leaves it unusable, so the run stops before anything starts. The
// folder is the user's only: one others can read (made by hand, or by an older version) is taken
// back, and one of another user is refused.
engine::Result<void> CheckDataFolder(const std::string& folder) {
    if (!engine::Directory::Exists(folder))
        if (auto made = engine::Directory::CreatePrivateDirectory(folder); !made) return made;
    if (auto mine = engine::Directory::MakePrivate(folder); !mine)
        return engine::Failure("the data folder must be this user's own: " + mine.Error());
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return engine::Failure("cannot write to the data folder " + folder + ": " + std::strerror(errno));
    // The key itself is not used here; the call shows that the store works. The runner asks for
    // the same name later.
    if (auto key = engine::KeyStore::GetOrCreate("push-registration"); !key)
        return engine::Failure("cannot use the key store " + engine::KeyStore::FolderPath() + ": " +
                               key.Error());
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    auto options = AppOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::cerr << "brivane: " << options.Error() << '\n' << AppOptions::Usage();
        return 2;
    }
    if (options->help) {
        std::cout << "Brivane Results " << engine::DeviceProfile::BuildVersion() << '\n'
                  << AppOptions::Usage();
        return 0;
    }

    // A reference to the shared profile, so the assignments below change what the rest of the app
    // sees.
    engine::DeviceProfile& device = engine::DeviceProfile::Current();
    if (options->deviceFile) {
        auto profile = engine::DeviceProfile::FromFile(*options->deviceFile);
        if (!profile) return Fail("device profile " + *options->deviceFile + ": " + profile.Error(), 2);
        device = *profile;
    }
    engine::CultureInfo::SetCurrentCulture(device.culture);
    if (!device.reduceMotion) engine::Application::FollowDesktopReducedMotion();
    // Comes after the profile file, which replaces the whole profile, so --data wins. With "--data
    // /tmp/a" the cache is /tmp/a/cache.
    if (options->dataFolder) {
        device.persistentDataPath = *options->dataFolder;
        device.temporaryCachePath = engine::Path::Combine(*options->dataFolder, "cache");
    }
    if (device.downloadsPath.empty())
        device.downloadsPath =
            engine::Path::Combine(engine::Application::DesktopDownloadsFolder(), "Brivane Results");
    const std::string dataFolder = engine::Application::persistentDataPath();
    if (auto usable = CheckDataFolder(dataFolder); !usable) return Fail(usable.Error());
    if (auto mine = engine::Directory::MakePrivate(engine::Application::temporaryCachePath()); !mine)
        return Fail("the cache folder must be this user's own: " + mine.Error());

    // Declared before the runner so that it outlives it; its destructor stops the service on the
    // early returns below.
    EmbeddedService embedded;
    DeploymentSettings settings;
    if (options->settingsFile) {
        auto text = engine::File::ReadAllText(*options->settingsFile);
        if (!text) return Fail("cannot read settings " + *options->settingsFile + ": " + text.Error(), 2);
        auto read = DeploymentSettings::FromJson(*text);
        if (!read) return Fail("settings " + *options->settingsFile + ": " + read.Error(), 2);
        settings = *read;
    } else {
        if (!embedded.Start(dataFolder, options->verbose))
            return Fail("the embedded service: " + embedded.error());
        settings = embedded.settings();
    }
    if (auto checked = settings.Check(); !checked) return Fail("settings: " + checked.Error(), 2);

    // From here on these signals end the run through the loop, with its goodbye and screenshot.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Filled by position: the order must match AppRunner::Options, and two swapped bools would
    // still compile.
    AppRunner runner(settings, {options->headless, options->dumpUi, options->quitAfter, options->back,
                                options->verbose, options->screenshot, options->presses});
    const int code = runner.Run(g_stop);
    // Stopped only after Run, which closes the hub connection while the service can still hear it.
    // With --settings there is nothing to stop.
    embedded.Stop();
    return code;
}
