#pragma once
#include <functional>
#include <string_view>

namespace service {

// Where the service's diagnostics go: one line per call, never a key or a password.
using LogSink = std::function<void(std::string_view line)>;

}  // namespace service
