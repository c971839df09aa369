#pragma once
#include <cstddef>
#include <string>

#include "engine/core/Result.h"

namespace service {

// A secret the service keeps from run to run in a file only its owner may read (0600): random
// bytes made the first time, read back after. Two processes starting at once agree on one key.
class KeyFile {
public:
    // The key of `bytes` bytes at `path`; fails with the reason when it can be neither read nor
    // made. A file of another size is damaged and is replaced by a new key.
    static engine::Result<std::string> GetOrCreate(const std::string& path, std::size_t bytes);
};

}  // namespace service
