#include "engine/device/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace fs = std::filesystem;

namespace {

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

std::string Errno(std::string_view what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Writes through a temporary sibling so the target is replaced in one rename.
bool WriteReplacing(const std::string& path, std::span<const uint8_t> bytes, mode_t mode,
                    std::string* error) {
    std::string tmpl = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return Fail(error, Errno("cannot create", tmpl));
    auto abandon = [&](std::string message) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        return Fail(error, std::move(message));
    };
    if (::fchmod(fd, mode) != 0) return abandon(Errno("cannot set mode of", tmpl));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(Errno("cannot write", path));
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon(Errno("cannot flush", path));
    if (::close(fd) != 0) {
        ::unlink(tmpl.c_str());
        return Fail(error, Errno("cannot close", path));
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        std::string message = Errno("cannot replace", path);
        ::unlink(tmpl.c_str());
        return Fail(error, message);
    }
    // The rename itself lives in the folder; flush it too so the new name survives a crash.
    std::string dir = Path::GetDirectoryName(path);
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace

bool File::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<std::vector<uint8_t>> File::ReadAllBytes(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(error, Errno("cannot open", path));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Fail(error, "cannot read " + path);
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> File::ReadAllText(const std::string& path, std::string* error) {
    auto bytes = ReadAllBytes(path, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool File::WriteAllBytes(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
    return WriteReplacing(path, bytes, 0644, error);
}

bool File::WriteAllText(const std::string& path, std::string_view text, std::string* error) {
    return WriteAllBytes(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
}

bool File::WritePrivate(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
    return WriteReplacing(path, bytes, 0600, error);
}

bool File::Delete(const std::string& path, std::string* error) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    return Fail(error, Errno("cannot delete", path));
}

bool Directory::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool Directory::CreateDirectory(const std::string& path, std::string* error) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec && !fs::is_directory(path))
        return Fail(error, "cannot create folder " + path + ": " + ec.message());
    return true;
}

bool Directory::CreatePrivateDirectory(const std::string& path, std::string* error) {
    if (!CreateDirectory(path, error)) return false;
    if (::chmod(path.c_str(), 0700) != 0) return Fail(error, Errno("cannot set mode of", path));
    return true;
}

std::string Path::Combine(std::string_view first, std::string_view second) {
    if (second.empty()) return std::string(first);
    if (first.empty() || second.front() == DirectorySeparatorChar) return std::string(second);
    std::string joined(first);
    if (joined.back() != DirectorySeparatorChar) joined += DirectorySeparatorChar;
    joined += second;
    return joined;
}

std::string Path::GetDirectoryName(std::string_view path) {
    auto slash = path.rfind(DirectorySeparatorChar);
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string Path::GetFileName(std::string_view path) {
    auto slash = path.rfind(DirectorySeparatorChar);
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace engine
