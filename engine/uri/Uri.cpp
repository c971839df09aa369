/*
 * Turns the text of an absolute address into one normal spelling, or into nothing when it does not
 * parse. The text is trimmed and escaped first, so that Boost.URL accepts spaces and non-ASCII
 * bytes in it. The parsed parts are then joined again, with scheme and host lowered, a default
 * port left out and the path resolved. Hex digits are raised last, over the finished string. The
 * helpers share no state.
 */
#include "engine/uri/Uri.h"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <cctype>
#include <cstdio>

namespace engine {
namespace {

bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Escapes what a URI cannot hold, keeping every character that has a meaning in one.
std::string EscapeForeign(std::string_view text) {
    static constexpr std::string_view foreign = "\"<>\\^`{|}";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // An escape that is already there stays, so it is not escaped twice: "%41" is kept, while
        // "100%" becomes "100%25" and "%zz" becomes "%25zz".
        const bool strayPercent =
            byte == '%' && !(i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2]));
        // UTF-8 bytes above ASCII are escaped one by one: C3 A9 becomes "%C3%A9". Square brackets
        // are not listed, so those of an IPv6 host pass through.
        if (byte <= 0x20 || byte >= 0x7F || foreign.find(static_cast<char>(byte)) != std::string_view::npos ||
            strayPercent) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            out += escaped;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Expects the scheme in lower case. An empty result means no known default, and the caller then
// keeps the port.
std::string_view DefaultPort(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return "80";
    if (scheme == "https" || scheme == "wss") return "443";
    if (scheme == "ftp") return "21";
    return {};
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// RFC 3986, 5.2.4.
std::string RemoveDotSegments(std::string_view input) {
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            // Drops the last segment written, with its slash: for "/a/b/../c" the output goes from
            // "/a/b" to "/a" and ends as "/a/c". With nothing left to drop, the output stays
            // empty, so "/../x" gives "/x".
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const size_t cut = output.rfind('/');
            output.erase(cut == std::string::npos ? 0 : cut);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // The search starts past a leading slash, so each turn takes at least one character
            // and the loop ends.
            const size_t next = input.find('/', 1);
            const size_t length = next == std::string_view::npos ? input.size() : next;
            output.append(input.substr(0, length));
            input.remove_prefix(length);
        }
    }
    return output;
}

// Percent escapes with upper-case hex digits, as the escaping above writes them.
std::string UpperEscapes(std::string text) {
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        if (text[i] != '%') continue;
        text[i + 1] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
        text[i + 2] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 2])));
        i += 2;
    }
    return text;
}

}  // namespace

std::optional<std::string> Uri::TryCreateAbsolute(std::string_view text) {
    // The parsed view points into this string, which has to outlive it.
    const std::string escaped = EscapeForeign(Trim(text));
    auto parsed = boost::urls::parse_uri(escaped);
    if (!parsed) return std::nullopt;
    const boost::urls::url_view& url = *parsed;

    const std::string scheme = Lower(url.scheme());
    const std::string host = Lower(url.encoded_host());
    if ((scheme == "http" || scheme == "https") && host.empty()) return std::nullopt;

    auto append = [](std::string& out, char separator, std::string_view part) {
        if (separator) out += separator;
        out.append(part.data(), part.size());
    };
    std::string out = scheme + ":";
    if (url.has_authority()) {
        out += "//";
        if (url.has_userinfo()) {
            append(out, 0, url.encoded_userinfo());
            out += '@';
        }
        out += host;
        if (url.has_port() && !url.port().empty() && url.port() != DefaultPort(scheme))
            append(out, ':', url.port());
    }
    std::string path = RemoveDotSegments(url.encoded_path());
    if (url.has_authority() && path.empty()) path.push_back('/');
    out += path;
    if (url.has_query()) append(out, '?', url.encoded_query());
    if (url.has_fragment()) append(out, '#', url.encoded_fragment());
    // Lowering the host also lowered its escapes ("%C3" to "%c3"), so this has to come after the
    // parts are joined.
    return UpperEscapes(std::move(out));
}

}  // namespace engine
