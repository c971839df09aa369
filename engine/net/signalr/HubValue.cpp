/*
 * Builds JSON text from plain text and answers questions about held JSON by parsing it again on
 * each call, so no parsed form is cached. Parse errors are not raised: malformed text counts as
 * neither null nor a string, and AsString hands it back unchanged.
 */
#include "engine/net/signalr/HubValue.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

namespace engine {

HubValue HubValue::String(std::string_view text) {
    // Serializing adds the quotes and escapes, so the two letters hi are held as four characters,
    // quotes included.
    return HubValue(boost::json::serialize(boost::json::string(text)));
}

HubValue HubValue::Json(std::string json) {
    return HubValue(std::move(json));
}

bool HubValue::IsNull() const {
    boost::system::error_code ec;
    auto value = boost::json::parse(m_json, ec);
    return !ec && value.is_null();
}

bool HubValue::IsString() const {
    boost::system::error_code ec;
    auto value = boost::json::parse(m_json, ec);
    return !ec && value.is_string();
}

std::string HubValue::AsString() const {
    boost::system::error_code ec;
    auto value = boost::json::parse(m_json, ec);
    if (!ec && value.is_string()) return std::string(value.get_string());
    return m_json;
}

}  // namespace engine
