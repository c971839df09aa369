/*
 * Implements whole-file reads and writes, folder creation and permission tightening, and path text
 * handling on POSIX calls and std::filesystem. Both write methods end in WriteReplacing, which
 * prepares a temporary file and renames it over the target. System failures are turned into text
 * by Errno. The Path functions work on the text alone and never touch the disk.
 */
#include "engine/device/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it must be called before any other call that could change it.
std::string Errno(std::string_view what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Writes through a temporary sibling so the target is replaced in one rename.
Result<void> WriteReplacing(const std::string& path, std::span<const uint8_t> bytes, mode_t mode) {
    // The temporary file sits beside the target because rename cannot cross file systems.
    std::string tmpl = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return Failure(Errno("cannot create", tmpl));
    // Callers build the message before this runs, so closing and unlinking cannot disturb the
    // errno it reports.
    auto abandon = [&](std::string message) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        return Failure(std::move(message));
    };
    // fchmod sets the exact mode; unlike a mode given at creation, it is not reduced by the umask.
    if (::fchmod(fd, mode) != 0) return abandon(Errno("cannot set mode of", tmpl));
    size_t done = 0;
    // write may accept fewer bytes than asked, so the loop resumes at `done`. An interrupted call
    // is retried, and empty input skips the loop and yields an empty file.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(Errno("cannot write", path));
        }
        done += static_cast<size_t>(n);
    }
    // The content must reach the disk before the rename; otherwise a crash could leave the new
    // name on incomplete data.
    if (::fsync(fd) != 0) return abandon(Errno("cannot flush", path));
    // This does not go through abandon, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        ::unlink(tmpl.c_str());
        return Failure(Errno("cannot close", path));
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        // The message is taken first because unlink may overwrite errno.
        std::string message = Errno("cannot replace", path);
        ::unlink(tmpl.c_str());
        return Failure(message);
    }
    // The rename itself lives in the folder; flush it too so the new name survives a crash.
    std::string dir = Path::GetDirectoryName(path);
    // A bare file name has no folder part, so "." is flushed instead. By now the target is already
    // replaced, so a failure here does not fail the write.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

}  // namespace

bool File::Exists(const std::string& path) {
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined counts as not
    // existing.
    return fs::is_regular_file(path, ec);
}

Result<std::vector<uint8_t>> File::ReadAllBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Failure(Errno("cannot open", path));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Failure("cannot read " + path);
    return bytes;
}

Result<std::string> File::ReadAllText(const std::string& path) {
    auto bytes = ReadAllBytes(path);
    if (!bytes) return Failure(bytes.Error());
    return std::string(bytes->begin(), bytes->end());
}

Result<void> File::WriteAllBytes(const std::string& path, std::span<const uint8_t> bytes) {
    return WriteReplacing(path, bytes, 0600);
}

Result<void> File::WriteAllText(const std::string& path, std::string_view text) {
    return WriteAllBytes(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

Result<void> File::Delete(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
    return Failure(Errno("cannot delete", path));
}

bool Directory::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

Result<void> Directory::CreateDirectory(const std::string& path) {
    // Level by level, so that every folder made here gets the mode, parents included.
    fs::path made;
    // For "/a/b" the parts are "/", "a" and "b", so `made` grows through "/", "/a" and "/a/b". A
    // trailing slash adds an empty part, which is skipped.
    for (const fs::path& part : fs::path(path)) {
        made /= part;
        if (part.empty() || ::mkdir(made.c_str(), 0700) == 0 || errno == EEXIST) continue;
        return Failure(Errno("cannot create folder", path));
    }
    // EEXIST is also reported when a plain file holds the name, so the result is checked to be a
    // folder.
    if (!Exists(path)) return Failure("cannot create folder " + path + ": a file has that name");
    return {};
}

Result<void> Directory::CreatePrivateDirectory(const std::string& path) {
    if (auto created = CreateDirectory(path); !created) return created;
    // CreateDirectory leaves the mode of an existing folder alone, hence the explicit chmod.
    if (::chmod(path.c_str(), 0700) != 0) return Failure(Errno("cannot set mode of", path));
    return {};
}

Result<void> Directory::MakePrivate(const std::string& path) {
    struct stat folder {};
    // lstat looks at the path itself, so a link to a folder is refused by the next check.
    if (::lstat(path.c_str(), &folder) != 0) return Failure(Errno("cannot inspect", path));
    if (!S_ISDIR(folder.st_mode)) return Failure(path + " is not a folder");
    if (folder.st_uid != ::geteuid()) return Failure(path + " belongs to another user");
    auto tighten = [](const fs::path& entry) {
        struct stat info {};
        if (::lstat(entry.c_str(), &info) != 0 || S_ISLNK(info.st_mode) || info.st_uid != ::geteuid()) return;
        // Only the owner's bits survive: 0644 becomes 0600 and 0755 becomes 0700. Entries already
        // without group and other bits are left alone.
        if (info.st_mode & 077) ::chmod(entry.c_str(), info.st_mode & 0700);
    };
    // The top folder goes first, which shuts other users out before the slower walk through its
    // content.
    tighten(path);
    std::error_code ec;
    // The iterator does not descend into linked folders by default, and folders that cannot be
    // read are skipped. If the walk stops on an error, entries already tightened stay so.
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
        tighten(it->path());
    if (ec) return Failure("cannot walk " + path + ": " + ec.message());
    return {};
}

// "/data" or "/data/" with "a.txt" gives "/data/a.txt"; "/data" with "/tmp/a" gives "/tmp/a". An
// empty part returns the other unchanged.
std::string Path::Combine(std::string_view first, std::string_view second) {
    if (second.empty()) return std::string(first);
    if (first.empty() || second.front() == DirectorySeparatorChar) return std::string(second);
    std::string joined(first);
    if (joined.back() != DirectorySeparatorChar) joined += DirectorySeparatorChar;
    joined += second;
    return joined;
}

std::string Path::ForDisplay(std::string_view path) {
    const char* home = std::getenv("HOME");
    std::string_view folder = home ? home : "";
    while (folder.size() > 1 && folder.back() == DirectorySeparatorChar) folder.remove_suffix(1);
    // The match must end at a separator or the end of the path. With HOME=/home/u, "/home/u/x"
    // becomes "~/x", but "/home/u2/x" stays as it is. An unset HOME or "/" shortens nothing.
    if (folder.size() > 1 && path.starts_with(folder) &&
        (path.size() == folder.size() || path[folder.size()] == DirectorySeparatorChar))
        return "~" + std::string(path.substr(folder.size()));
    return std::string(path);
}

// "a/b.txt" gives "a", "/b.txt" gives "/", and "b.txt" gives an empty string, which WriteReplacing
// reads as the current folder.
std::string Path::GetDirectoryName(std::string_view path) {
    auto slash = path.rfind(DirectorySeparatorChar);
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

// A path ending in a separator has an empty file name.
std::string Path::GetFileName(std::string_view path) {
    auto slash = path.rfind(DirectorySeparatorChar);
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace engine
