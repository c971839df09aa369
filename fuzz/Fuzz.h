#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <signal.h>
#include <unistd.h>

// Every target defines this; libFuzzer calls it, and so does FuzzReplay without libFuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The first line of `rest` (without its newline), taken off it: inputs that are a script of steps
// are read a line a step.
inline std::string_view NextLine(std::string_view& rest) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

// A property of the code under test. Breaking it aborts, so that libFuzzer and the replay both
// stop on the input and keep it.
inline void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// A folder of the process's own for a target's files, removed when it ends. It is on the memory
// file system where there is one: the stores sync every write, which a disk makes slow. libFuzzer
// and a crash end the process without its exit handlers, so the folders of processes that are
// gone are removed here too.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        constexpr std::string_view kPrefix = "brivane-fuzz-";
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(kPrefix)) continue;
            const long pid = std::strtol(name.c_str() + kPrefix.size(), nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), ec);
        }
        auto made = base / (std::string(kPrefix) + std::to_string(::getpid()));
        std::filesystem::remove_all(made, ec);
        std::filesystem::create_directories(made);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return made;
    }();
    return folder;
}

}  // namespace fuzz
