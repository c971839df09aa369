#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Whole-file operations. Failures are values: false or nullopt, with the reason in *error
// when the caller asks for it. A write replaces the file atomically (a temporary file in the
// same folder, flushed to disk, then renamed over the target), so a reader sees either the
// old or the new content, never a half-written file.
class File {
public:
    static bool Exists(const std::string& path);
    static std::optional<std::vector<uint8_t>> ReadAllBytes(const std::string& path,
                                                            std::string* error = nullptr);
    static std::optional<std::string> ReadAllText(const std::string& path, std::string* error = nullptr);
    static bool WriteAllBytes(const std::string& path, std::span<const uint8_t> bytes,
                              std::string* error = nullptr);
    static bool WriteAllText(const std::string& path, std::string_view text, std::string* error = nullptr);
    // As WriteAllBytes, with the file readable and writable by the user only (mode 0600).
    static bool WritePrivate(const std::string& path, std::span<const uint8_t> bytes,
                             std::string* error = nullptr);
    // Deleting a file that does not exist succeeds.
    static bool Delete(const std::string& path, std::string* error = nullptr);
};

class Directory {
public:
    static bool Exists(const std::string& path);
    // Creates the folder and any missing parents; an existing folder succeeds.
    static bool CreateDirectory(const std::string& path, std::string* error = nullptr);
    // As CreateDirectory, and the last folder is made accessible to the user only (mode 0700).
    static bool CreatePrivateDirectory(const std::string& path, std::string* error = nullptr);
};

class Path {
public:
    static constexpr char DirectorySeparatorChar = '/';
    // Joins with one separator; a second part that is absolute replaces the first.
    static std::string Combine(std::string_view first, std::string_view second);
    static std::string GetDirectoryName(std::string_view path);
    static std::string GetFileName(std::string_view path);
};

}  // namespace engine
