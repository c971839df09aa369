#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace service {

// A secret the service keeps from run to run in a file only its owner may read (0600): random
// bytes made the first time, read back after. Two processes starting at once agree on one key.
class KeyFile {
public:
    // The key of `bytes` bytes at `path`; nothing, with `error` set, when it can be neither read
    // nor made. A file of another size is damaged and is replaced by a new key.
    static std::optional<std::string> GetOrCreate(const std::string& path, std::size_t bytes,
                                                  std::string& error);
};

}  // namespace service
