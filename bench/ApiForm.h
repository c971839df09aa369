#pragma once
// The API's request form and reply envelope as the benchmarks' own clients write and read them.
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "net/wire/ApiDataModel.h"
#include "net/wire/BaseDataModel.h"
#include "net/wire/Encrypt.h"
#include "net/wire/Json.h"
#include "net/wire/OrderedMap.h"

namespace bench {

inline std::string UrlEncode(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        }
    }
    return out;
}

// The body of an API POST: the enciphered envelope of `method` with `params`.
inline std::string ApiForm(std::string_view method, const wire::OrderedMap<std::string>& params,
                           const std::string& key) {
    BaseDataModel request;
    request.Method = std::string(method);
    request.Data = wire::ToJsonValue(params);
    return "Data=" + UrlEncode(*Encrypt::ToEncrypt(wire::Serialize(request), key));
}

// The deciphered envelope of a reply body, or nothing when there was none or it cannot be read.
inline std::optional<BaseDataModel> ApiReply(const std::optional<std::string>& body, const std::string& key) {
    if (!body) return std::nullopt;
    auto outer = wire::Deserialize<ApiDataModel>(*body);
    if (!outer || !outer->Data) return std::nullopt;
    auto plain = Encrypt::ToDecrypt(*outer->Data, key);
    if (!plain) return std::nullopt;
    auto envelope = wire::Deserialize<BaseDataModel>(*plain);
    return envelope ? std::optional<BaseDataModel>(*envelope) : std::nullopt;
}

}  // namespace bench
