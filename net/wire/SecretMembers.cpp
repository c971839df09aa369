/*
 * Rewrites a JSON text for logging with the values of secret members replaced. The text is parsed
 * into one value, then a recursive walk writes objects and arrays out again, testing the name of
 * each object member it meets. Scalars keep their own JSON text, and nothing is shared between
 * calls.
 */
#include "net/wire/SecretMembers.h"

#include <vector>

#include "net/wire/Json.h"
#include "net/wire/JsonValue.h"
#include "net/wire/OrderedMap.h"

namespace wire {

namespace {

constexpr std::string_view kSecretMembers[] = {"Password", "Otp",      "LoginId", "SocialId",
                                               "MobileNo", "DeviceId", "Guid"};
constexpr std::string_view kShown = "\"***\"";

std::string Masked(const JsonValue& value) {
    if (value.IsObject()) {
        auto members = Deserialize<OrderedMap<JsonValue>>(value);
        if (!members) return value.Json();
        std::string out = "{";
        for (const auto& [name, member] : *members) {
            if (out.size() > 1) out += ',';
            out += Serialize(name) + ':';
            // A secret value is replaced whole, so the walk doesn't descend into one that is an
            // object or array. Null stays visible: {"Otp":"1","Guid":null} becomes
            // {"Otp":"***","Guid":null}.
            out += IsSecretMember(name) && !member.IsNull() ? std::string(kShown) : Masked(member);
        }
        return out + '}';
    }
    if (value.IsArray()) {
        auto items = Deserialize<std::vector<JsonValue>>(value);
        if (!items) return value.Json();
        std::string out = "[";
        for (const auto& item : *items) {
            if (out.size() > 1) out += ',';
            out += Masked(item);
        }
        return out + ']';
    }
    return value.Json();
}

}  // namespace

bool IsSecretMember(std::string_view name) {
    for (std::string_view secret : kSecretMembers)
        if (name == secret) return true;
    return false;
}

std::string MaskSecretMembers(std::string_view json) {
    auto value = JsonValue::Parse(json);
    return value ? Masked(*value) : std::string(json);
}

}  // namespace wire
