/*
 * Loads a fixed-size key from a file and makes one from random bytes when there is none or the
 * file is damaged. GetOrCreate tries Read first, unlinks a damaged file, calls Create and then
 * reads again, so after a creation it returns the key on disk and not the bytes Create generated.
 * A path that exists but cannot be opened ends in failure, and no new key is put over it.
 */
#include "service/KeyFile.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace service {

namespace {

enum class Found { Key, None, Damaged, Unreadable };

// Damaged covers a directory, a size other than `bytes` and a short read; a symbolic link fails at
// open because of O_NOFOLLOW and gives Unreadable. The contents of `key` count only with
// Found::Key.
Found Read(const std::string& path, std::size_t bytes, std::string& key) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? Found::None : Found::Unreadable;
    key.assign(bytes, '\0');
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(bytes) &&
              ::read(fd, key.data(), bytes) == static_cast<ssize_t>(bytes);
    ::close(fd);
    return ok ? Found::Key : Found::Damaged;
}

// Written whole under a temporary name, then linked into place: the link fails if another
// process got there first, and its key is the one both use.
engine::Result<void> Create(const std::string& path, std::size_t bytes) {
    std::string key(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(bytes)) != 1)
        return engine::Failure("no random bytes for a new key");
    std::string tmp = path + ".new-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool written = fd >= 0 && ::write(fd, key.data(), bytes) == static_cast<ssize_t>(bytes);
    int writeErrno = errno;
    written = fd >= 0 && ::fsync(fd) == 0 && written;
    if (fd >= 0) ::close(fd);
    OPENSSL_cleanse(key.data(), key.size());
    if (!written) {
        ::unlink(tmp.c_str());
        return engine::Failure("cannot write " + tmp + ": " + std::strerror(writeErrno));
    }
    int rc = ::link(tmp.c_str(), path.c_str());
    int linkErrno = errno;
    ::unlink(tmp.c_str());
    // EEXIST counts as success: a key is already at `path`, and the caller's next Read picks it
    // up.
    if (rc != 0 && linkErrno != EEXIST)
        return engine::Failure("cannot store " + path + ": " + std::strerror(linkErrno));
    return {};
}

}  // namespace

engine::Result<std::string> KeyFile::GetOrCreate(const std::string& path, std::size_t bytes) {
    std::string key;
    Found found = Read(path, bytes, key);
    if (found == Found::Key) return key;
    // errno still comes from the failed open, since Read returns at once on that path.
    if (found == Found::Unreadable)
        return engine::Failure("cannot read " + path + ": " + std::strerror(errno));
    if (found == Found::Damaged && ::unlink(path.c_str()) != 0 && errno != ENOENT)
        return engine::Failure("cannot replace the damaged " + path + ": " + std::strerror(errno));
    if (auto created = Create(path, bytes); !created) return engine::Failure(created.Error());
    if (Read(path, bytes, key) == Found::Key) return key;
    return engine::Failure("cannot read " + path);
}

}  // namespace service
