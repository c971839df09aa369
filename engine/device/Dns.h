#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

enum class AddressFamily { InterNetwork, InterNetworkV6 };

struct IPAddress {
    AddressFamily family = AddressFamily::InterNetwork;
    std::string address;  // dotted IPv4 or textual IPv6
    const std::string& ToString() const { return address; }
    bool operator==(const IPAddress&) const = default;
};

// Host names and addresses from the real resolver. The device profile's hostAddresses, when
// set, stands in for what the resolver says about the device's own host name.
class Dns {
public:
    static std::string GetHostName();
    // In the resolver's order, each address once, or why the name cannot be resolved.
    static Result<std::vector<IPAddress>> GetHostAddresses(std::string_view hostName);
    // The addresses of the interfaces that are up, loopback included.
    static std::vector<IPAddress> GetInterfaceAddresses();
};

}  // namespace engine
