#include "engine/store/KeyStore.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/device/Application.h"
#include "engine/device/File.h"

namespace engine {

namespace {

bool ReadKey(const std::string& path, KeyStore::Key& key) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(key.size()) &&
              ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    // A key someone loosened is tightened again rather than trusted as it is.
    if (ok && (st.st_mode & 077)) ::fchmod(fd, 0600);
    ::close(fd);
    return ok;
}

// Writes a new key under a temporary name and links it into place, which fails if another
// process got there first; the caller then reads that key instead.
Result<void> CreateKey(const std::string& path) {
    KeyStore::Key key;
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        return Failure("no random bytes for a new key");
    std::string tmp = path + ".new-" + std::to_string(::getpid());
    auto written = File::WriteAllBytes(tmp, key);
    OPENSSL_cleanse(key.data(), key.size());
    if (!written) return written;
    int rc = ::link(tmp.c_str(), path.c_str());
    int linkErrno = errno;
    ::unlink(tmp.c_str());
    if (rc != 0 && linkErrno != EEXIST)
        return Failure("cannot store key " + path + ": " + std::strerror(linkErrno));
    return {};
}

}  // namespace

std::string KeyStore::FolderPath() {
    return Path::Combine(Application::persistentDataPath(), "keystore");
}

Result<KeyStore::Key> KeyStore::GetOrCreate(const std::string& name) {
    std::string folder = FolderPath();
    if (auto created = Directory::CreatePrivateDirectory(folder); !created) return Failure(created.Error());
    std::string path = Path::Combine(folder, name + ".key");

    Key key;
    if (ReadKey(path, key)) return key;
    if (File::Exists(path)) {
        // A damaged key protects nothing any more: what it sealed cannot be opened either way.
        Log::Warning("key store: key " + name + " was damaged and is replaced; values it protected are lost");
        File::Delete(path);
    }
    if (auto created = CreateKey(path); !created) return Failure(created.Error());
    if (ReadKey(path, key)) return key;
    return Failure("cannot read key " + path);
}

}  // namespace engine
