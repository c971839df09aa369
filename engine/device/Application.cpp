/*
 * Answers questions about the app from the current DeviceProfile and works out host folders from
 * environment variables where the profile names none. Requests to quit or open an address go into
 * file-level records that the getters expose and ClearRecords empties; an address may also be
 * passed to a desktop program in a separate process. The reduced-motion answer takes two steps:
 * FollowDesktopReducedMotion starts a worker that runs gsettings, and the first reduceMotion call
 * that needs the result waits for it and stores it in the profile.
 */
#include "engine/device/Application.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <future>
#include <vector>

#include "engine/device/DeviceProfile.h"
#include "engine/device/DeviceReset.h"
#include "engine/device/File.h"

namespace engine {

namespace {

// The desktop's answer on its way, when FollowDesktopReducedMotion asked for it.
std::future<bool> s_desktopReducesMotion;

bool s_quitRequested = false;
int s_quitExitCode = 0;
std::vector<std::string> s_openedURLs;

// Only absolute paths are accepted from the environment; a relative or empty value falls through
// to the next choice. With the variable unset and HOME=/home/user, a fallback of .local/share
// gives /home/user/.local/share/brivane. The last resort carries the user id, so different users
// get different folders in /tmp.
std::string XdgFolder(const char* variable, const char* homeFallback) {
    if (const char* dir = std::getenv(variable); dir && *dir == '/') return Path::Combine(dir, "brivane");
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return Path::Combine(Path::Combine(home, homeFallback), "brivane");
    return "/tmp/brivane-" + std::to_string(::getuid());
}

std::string EnsureFolder(std::string path) {
    if (!Directory::Exists(path)) Directory::CreatePrivateDirectory(path);
    return path;
}

// Accepts a letter, then letters, digits, +, - or . up to the first colon. "mailto:x" passes,
// "-x:y" fails on its first character, and "a/b:c" fails at the slash before the colon is reached.
bool StartsWithScheme(std::string_view url) {
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (char c : url.substr(1)) {
        if (c == ':') return true;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

// Walks PATH from left to right and returns the first candidate that access reports as executable;
// empty means none was found, and both callers then give up quietly. "/a:/b" is tried as /a, then
// /b, where the missing colon ends the loop.
std::string FindOnPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        auto colon = dirs.find(':');
        std::string candidate = Path::Combine(dirs.substr(0, colon), program);
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return {};
}

// The first line a program writes, run with these arguments and no shell; empty when it
// cannot run. Its errors go nowhere.
std::string FirstLineOf(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    // The parent's copy of the write end is already closed, so read returns 0 once the program's
    // side closes. Reading everything before waitpid keeps a program with much output from
    // blocking on a full pipe while the parent waits for it.
    while (spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    if (spawned != 0) return {};
    int status = 0;
    ::waitpid(child, &status, 0);
    return text.substr(0, text.find('\n'));
}

// Starts the opener detached: the intermediate child exits at once and is reaped here, so the
// opener is adopted by init and never lingers as our zombie. Everything the children need is
// prepared before fork, as only async-signal-safe calls are allowed after it.
void OpenOnDesktop(const std::string& url) {
    std::string opener = FindOnPath("xdg-open");
    if (opener.empty()) return;
    char* argv[] = {opener.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = ::fork();
    if (child < 0) return;
    if (child == 0) {
        if (::fork() == 0) {
            ::execve(opener.c_str(), argv, environ);
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

}  // namespace

std::string Application::version() {
    return DeviceProfile::Current().version;
}
std::string Application::identifier() {
    return DeviceProfile::Current().identifier;
}
std::string Application::installerName() {
    return DeviceProfile::Current().installerName;
}
RuntimePlatform Application::platform() {
    return DeviceProfile::Current().platform;
}

std::string Application::persistentDataPath() {
    const auto& configured = DeviceProfile::Current().persistentDataPath;
    return EnsureFolder(configured.empty() ? XdgFolder("XDG_DATA_HOME", ".local/share") : configured);
}

std::string Application::temporaryCachePath() {
    const auto& configured = DeviceProfile::Current().temporaryCachePath;
    return EnsureFolder(configured.empty() ? XdgFolder("XDG_CACHE_HOME", ".cache") : configured);
}

std::string Application::downloadsPath() {
    const std::string& configured = DeviceProfile::Current().downloadsPath;
    if (!configured.empty() && !Directory::Exists(configured)) Directory::CreateDirectory(configured);
    return configured;
}

std::string Application::DesktopDownloadsFolder() {
    const char* home = std::getenv("HOME");
    const std::string homeFolder = home && *home == '/' ? home : "/tmp";
    // A path the user named, with $HOME spelled out as user-dirs.dirs writes it.
    auto expanded = [&](std::string_view named) -> std::string {
        // Drops the five characters of the variable: "$HOME/Files" with HOME=/home/user becomes
        // /home/user/Files. Any other value that is not absolute yields an empty string, which
        // sends the search on to the next source.
        if (named.starts_with("$HOME")) return homeFolder + std::string(named.substr(5));
        return named.starts_with("/") ? std::string(named) : std::string();
    };
    if (const char* dir = std::getenv("XDG_DOWNLOAD_DIR"); dir && *dir)
        if (std::string folder = expanded(dir); !folder.empty()) return folder;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string configFolder = config && *config == '/' ? config : homeFolder + "/.config";
    if (auto dirs = File::ReadAllText(configFolder + "/user-dirs.dirs")) {
        constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=\"";
        for (size_t at = dirs->find(kKey); at != std::string::npos; at = dirs->find(kKey, at + 1)) {
            // A match counts only at the start of a line, so a commented "#XDG_DOWNLOAD_DIR="
            // entry is passed over.
            if (at > 0 && (*dirs)[at - 1] != '\n') continue;
            const size_t start = at + kKey.size(), end = dirs->find('"', start);
            if (end == std::string::npos) break;
            if (std::string folder = expanded(std::string_view(*dirs).substr(start, end - start));
                !folder.empty())
                return folder;
        }
    }
    return homeFolder + "/Downloads";
}

bool Application::reduceMotion() {
    auto& profile = DeviceProfile::Current();
    // A value already in the profile wins and leaves the future untouched. Otherwise get() blocks
    // until the worker is done and makes the future invalid, so the answer is taken once and later
    // calls read the stored value.
    if (!profile.reduceMotion && s_desktopReducesMotion.valid())
        profile.reduceMotion = s_desktopReducesMotion.get();
    return profile.reduceMotion.value_or(false);
}

bool Application::DesktopPrefersReducedMotion() {
    const std::string gsettings = FindOnPath("gsettings");
    if (gsettings.empty()) return false;
    const std::string answer =
        FirstLineOf({gsettings, "get", "org.gnome.desktop.interface", "enable-animations"});
    return answer.starts_with("false");
}

void Application::FollowDesktopReducedMotion() {
    // The future from std::async waits for its task when replaced or destroyed, so a second call
    // here blocks until the earlier query ends.
    s_desktopReducesMotion = std::async(std::launch::async, &Application::DesktopPrefersReducedMotion);
}

NetworkReachability Application::internetReachability() {
    return DeviceProfile::Current().internetReachability;
}

void Application::Quit(int exitCode) {
    RegisterDeviceReset();
    s_quitRequested = true;
    s_quitExitCode = exitCode;
}

bool Application::isQuitRequested() {
    return s_quitRequested;
}
int Application::quitExitCode() {
    return s_quitExitCode;
}

void Application::OpenURL(std::string_view url) {
    RegisterDeviceReset();
    // Recorded before the checks, so addresses that are not opened are listed too. The stored copy
    // is also what gets opened, as it is null-terminated and a string_view need not be.
    s_openedURLs.emplace_back(url);
    if (DeviceProfile::Current().allowOpenURL && StartsWithScheme(url)) OpenOnDesktop(s_openedURLs.back());
}

const std::vector<std::string>& Application::openedURLs() {
    return s_openedURLs;
}

void Application::ClearRecords() {
    s_quitRequested = false;
    s_quitExitCode = 0;
    s_openedURLs.clear();
}

}  // namespace engine
