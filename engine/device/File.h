#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

// Whole-file operations. Failures are values with the reason as text. A write replaces the
// file atomically (a temporary file in the same folder, flushed to disk, then renamed over the
// target), so a reader sees either the old or the new content, never a half-written file.
// What the app writes is its own: files are readable and writable by the user only (0600).
class File {
public:
    static bool Exists(const std::string& path);
    static Result<std::vector<uint8_t>> ReadAllBytes(const std::string& path);
    static Result<std::string> ReadAllText(const std::string& path);
    static Result<void> WriteAllBytes(const std::string& path, std::span<const uint8_t> bytes);
    static Result<void> WriteAllText(const std::string& path, std::string_view text);
    // Deleting a file that does not exist succeeds.
    static Result<void> Delete(const std::string& path);
};

// Folders the app makes are the user's only (0700).
class Directory {
public:
    static bool Exists(const std::string& path);
    // Creates the folder and any missing parents; an existing folder succeeds.
    static Result<void> CreateDirectory(const std::string& path);
    // As CreateDirectory, and the last folder is made the user's only even when it existed.
    static Result<void> CreatePrivateDirectory(const std::string& path);
    // Takes back a folder of this user that others may read (one made by hand, or by an older
    // version): the folder and everything of this user's in it lose their group and other
    // permissions; links are not followed. Fails, changing nothing, for a folder that is not
    // this user's.
    static Result<void> MakePrivate(const std::string& path);
};

class Path {
public:
    static constexpr char DirectorySeparatorChar = '/';
    // Joins with one separator; a second part that is absolute replaces the first.
    static std::string Combine(std::string_view first, std::string_view second);
    static std::string GetDirectoryName(std::string_view path);
    static std::string GetFileName(std::string_view path);
    // As a person reads it: the home folder ($HOME) as "~".
    static std::string ForDisplay(std::string_view path);
};

}  // namespace engine
