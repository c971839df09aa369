// Addresses the client connects to, which settings and the service's replies (contact record,
// update link, picture addresses) give it, and the header lines of the replies it gets. Reading
// one never crashes; a refusal never repeats the address, which may carry a token; an address
// taken names a known scheme, a host and a numeric port, and its Host header and target make the
// same address again, so neither can carry anything into the request line or the headers.
#include <algorithm>
#include <cctype>
#include <string>

#include "engine/net/http/HeaderLine.h"
#include "engine/net/websocket/UrlParts.h"
#include "fuzz/Fuzz.h"

namespace {

bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool HasControlOrSpace(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

void Address(std::string_view text) {
    auto parts = engine::UrlParts::Parse(text);
    if (!parts) {
        fuzz::Require(!parts.Error().empty(), "a refusal says why");
        fuzz::Require(
            text.find("://") == std::string_view::npos || parts.Error().find(text) == std::string::npos,
            "a refusal never repeats the address");
        return;
    }
    const std::string& scheme = parts->scheme;
    fuzz::Require(scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss",
                  "an address taken has a known scheme");
    fuzz::Require(parts->secure == (scheme == "https" || scheme == "wss"), "a secure scheme is secure");
    fuzz::Require(!parts->host.empty() && IsDigits(parts->port), "an address taken has a host and a port");
    fuzz::Require(parts->target.starts_with('/'), "a target is absolute");
    const std::string host = parts->HostHeader();
    fuzz::Require(!HasControlOrSpace(host) && !HasControlOrSpace(parts->target),
                  "the Host header and the target carry nothing into the request");

    auto again = engine::UrlParts::Parse(scheme + "://" + host + parts->target);
    fuzz::Require(again.Ok(), "the Host header and target make an address");
    fuzz::Require(again->host == parts->host && again->port == parts->port &&
                      again->target == parts->target && again->secure == parts->secure,
                  "the Host header and target make the same address");
}

// A header line of a reply, as the client reads it: a status line only when it says so, a length
// only in its own decimal digits.
void Header(std::string_view line) {
    if (auto status = engine::HeaderLine::Status(line)) {
        fuzz::Require(status->starts_with("HTTP/") && line.starts_with(*status),
                      "a status line is the line's own beginning");
        fuzz::Require(status->find_first_of("\r\n") == std::string::npos, "a status line ends at its break");
    }
    if (auto length = engine::HeaderLine::ContentLength(line)) {
        fuzz::Require(line.find(std::to_string(*length)) != std::string_view::npos,
                      "an announced length is the line's own digits");
        fuzz::Require(!engine::HeaderLine::Status(line), "a length line is no status line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Header(fuzz::Text(data, size));
    Address(fuzz::Text(data, size));
    return 0;
}
