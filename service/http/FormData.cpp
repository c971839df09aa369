/*
 * Splits and decodes form text into a map that Find and Get then read.
 */
#include "service/http/FormData.h"

#include <boost/url/encoding_opts.hpp>
#include <boost/url/parse_query.hpp>

namespace service::http {

std::optional<FormData> FormData::Parse(std::string_view text) {
    FormData form;
    if (text.empty()) return form;
    // Boost.URL 1.81 reads the text up to a terminating NUL, so it gets a copy that has one.
    std::string terminated(text);
    auto params = boost::urls::parse_query(terminated);
    if (!params) return std::nullopt;
    boost::urls::encoding_opts plusAsSpace{true, false, false};
    for (auto param : *params) {
        std::string key = param.key.decode(plusAsSpace);
        // "a" and "a=" both store an empty value: Contains is true for either, while Get returns
        // the same for them as for an absent field.
        std::string value = param.has_value ? param.value.decode(plusAsSpace) : std::string();
        // emplace leaves an existing key alone, so "a=1+2&a=3" keeps "1 2".
        form.m_fields.emplace(std::move(key), std::move(value));
    }
    return form;
}

const std::string* FormData::Find(std::string_view name) const {
    auto it = m_fields.find(name);
    return it == m_fields.end() ? nullptr : &it->second;
}

std::string FormData::Get(std::string_view name) const {
    const std::string* value = Find(name);
    return value ? *value : std::string();
}

}  // namespace service::http
