#pragma once
#include <string>
#include <string_view>

namespace engine {

// One argument, result, progress value or state entry of a hub call, held as JSON text, so that
// callers above the engine need no JSON library. Most app arguments are plain texts:
//
//     hub.Call("ConnectUser", {HubValue::String(cipherText)});
//     std::string text = call.Arguments.at(0).AsString();
class HubValue {
public:
    HubValue() = default;  // null

    static HubValue String(std::string_view text);
    // Raw JSON text; a malformed text is refused when the call is sent.
    static HubValue Json(std::string json);

    const std::string& ToJson() const { return m_json; }
    bool IsNull() const;
    bool IsString() const;
    // A JSON string's text; any other value as its JSON text.
    std::string AsString() const;

    bool operator==(const HubValue& other) const = default;

private:
    explicit HubValue(std::string json) : m_json(std::move(json)) {}
    std::string m_json = "null";
};

}  // namespace engine
