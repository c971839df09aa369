/*
 * Answers host name and address queries through the system's resolver and interface list. A lookup
 * first checks whether the device profile overrides the machine's own name, and only then asks the
 * resolver. System addresses pass through ToAddress, which turns them into text, and every list is
 * built with AddOnce, so duplicates drop out while the first-seen order stays.
 */
#include "engine/device/Dns.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "engine/device/DeviceProfile.h"

namespace engine {

namespace {

// Writes `out` only on success. Families other than IPv4 and IPv6 return false, which is how
// callers skip link-layer entries in the interface list.
bool ToAddress(const sockaddr* sa, IPAddress& out) {
    char text[INET6_ADDRSTRLEN] = {};
    if (sa->sa_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        if (!::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return false;
        out = {AddressFamily::InterNetwork, text};
        return true;
    }
    if (sa->sa_family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
        if (!::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) return false;
        out = {AddressFamily::InterNetworkV6, text};
        return true;
    }
    return false;
}

void AddOnce(std::vector<IPAddress>& list, IPAddress a) {
    if (std::find(list.begin(), list.end(), a) == list.end()) list.push_back(std::move(a));
}

}  // namespace

// The buffer is zeroed and its last byte is never offered to gethostname, so the name is
// terminated even if it was cut short.
std::string Dns::GetHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

Result<std::vector<IPAddress>> Dns::GetHostAddresses(std::string_view hostName) {
    const auto& configured = DeviceProfile::Current().hostAddresses;
    // An override that is set but empty is still an answer: success with no addresses, without
    // asking the resolver.
    if (configured && hostName == GetHostName()) {
        std::vector<IPAddress> list;
        for (const auto& a : *configured)
            AddOnce(list, {a.find(':') == std::string::npos ? AddressFamily::InterNetwork
                                                            : AddressFamily::InterNetworkV6,
                           a});
        return list;
    }

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;  // one entry per address instead of one per socket type
    addrinfo* found = nullptr;
    std::string host(hostName);
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0) return Failure("cannot resolve " + host + ": " + ::gai_strerror(rc));
    std::vector<IPAddress> list;
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
        IPAddress a;
        if (ai->ai_addr && ToAddress(ai->ai_addr, a)) AddOnce(list, std::move(a));
    }
    ::freeaddrinfo(found);
    return list;
}

std::vector<IPAddress> Dns::GetInterfaceAddresses() {
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) return {};
    std::vector<IPAddress> list;
    for (ifaddrs* i = all; i; i = i->ifa_next) {
        IPAddress a;
        // An interface can be listed without an address, so the pointer is tested before ToAddress
        // reads through it.
        if (i->ifa_addr && (i->ifa_flags & IFF_UP) && ToAddress(i->ifa_addr, a)) AddOnce(list, std::move(a));
    }
    ::freeifaddrs(all);
    return list;
}

}  // namespace engine
