/*
 * Builds the client's JSON settings from a service's own and saves them in a file. Url supplies
 * the address that Json puts in front of the API path, "/probe" and "/ip", so a caller must handle
 * an empty Url before it calls Json. Write then takes the finished text.
 */
#include "service/ClientSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <boost/url/parse.hpp>
#include <cerrno>
#include <cstring>

namespace service {

namespace json = boost::json;

std::string ClientSettings::Json(const Settings& settings, const std::string& url) {
    std::string authority = url;
    if (auto parsed = boost::urls::parse_uri(url)) authority = parsed->encoded_authority();
    json::object o;
    o["serverAddress"] = authority;
    o["IsAllowHttp"] = true;
    o["BaseURL"] = url + settings.ApiPath;
    o["API"] = settings.ApiKey;
    o["GameServer"] = settings.GameServerKey;
    o["BrandName"] = settings.BrandName;
    o["ProbeURL"] = url + "/probe";
    o["IpEchoURL"] = url + "/ip";
    o["GuestOtp"] = settings.GuestOtp;
    return json::serialize(o);
}

std::optional<std::string> ClientSettings::Url(const Settings& settings) {
    if (!settings.PublicUrl.empty()) return settings.PublicUrl;
    // The last colon is taken, so in "[::1]:5080" the port is found after the brackets.
    const auto colon = settings.Listen.rfind(':');
    if (colon == std::string::npos || settings.Listen.substr(colon + 1) == "0") return std::nullopt;
    return "http://" + settings.Listen;
}

engine::Result<void> ClientSettings::Write(const std::string& path, std::string_view json) {
    // Made private before the keys go in, and kept so when it is replaced.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return engine::Failure("cannot write " + path + ": " + std::strerror(errno));
    bool written = ::fchmod(fd, 0600) == 0;
    const std::string text = std::string(json) + "\n";
    written = written && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Saved here because close may change errno before the message is built.
    const int writeErrno = errno;
    written = ::close(fd) == 0 && written;
    if (!written) return engine::Failure("cannot write " + path + ": " + std::strerror(writeErrno));
    return {};
}

}  // namespace service
