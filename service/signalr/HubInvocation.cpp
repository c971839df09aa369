/*
 * Translates between JSON texts and hub calls: Parse reads a client's invocation, and ResultFrame
 * or ErrorFrame writes the answer to it. The parsed object is needed again for the answer, since
 * its Id is echoed and its State is what the method's changes are measured against.
 */
#include "service/signalr/HubInvocation.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace service::signalr {

namespace json = boost::json;

std::optional<HubInvocation> HubInvocation::Parse(std::string_view text) {
    boost::system::error_code ec;
    json::value value = json::parse(text, ec);
    if (ec || !value.is_object()) return std::nullopt;
    const json::object& object = value.get_object();
    const json::value* hub = object.if_contains("H");
    const json::value* method = object.if_contains("M");
    if (!hub || !hub->is_string() || !method || !method->is_string()) return std::nullopt;

    HubInvocation invocation;
    invocation.Hub = json::string_view(hub->get_string());
    invocation.Method = json::string_view(method->get_string());
    // A missing or null A means no arguments; another type spoils the whole invocation.
    if (const json::value* args = object.if_contains("A")) {
        if (args->is_array()) {
            invocation.Args = args->get_array();
        } else if (!args->is_null()) {
            return std::nullopt;
        }
    }
    if (const json::value* id = object.if_contains("I")) {
        if (id->is_string()) {
            invocation.Id = json::string_view(id->get_string());
        } else if (id->is_int64() || id->is_uint64()) {
            // The number 7 becomes the text "7"; a fraction is refused below.
            invocation.Id = json::serialize(*id);
        } else if (!id->is_null()) {
            return std::nullopt;
        }
    }
    if (const json::value* state = object.if_contains("S")) {
        // State of another type is ignored and stays empty, rather than spoiling the invocation.
        if (state->is_object()) invocation.State = state->get_object();
    }
    return invocation;
}

std::string HubInvocation::ResultFrame(const HubOutcome& outcome, const json::object& stateAfter,
                                       bool hubError) const {
    json::object frame;
    json::object changed;
    // With State {"a":1,"b":2} and {"a":1,"b":3,"c":4} afterwards, S is {"b":3,"c":4}.
    for (const auto& entry : stateAfter) {
        const json::value* before = State.if_contains(entry.key());
        if (!before || *before != entry.value()) changed[entry.key()] = entry.value();
    }
    if (!changed.empty()) frame["S"] = std::move(changed);
    // A null result is left out, just like no result.
    if (outcome.Result && !outcome.Result->is_null()) frame["R"] = *outcome.Result;
    frame["I"] = Id;
    if (outcome.Error) {
        if (hubError) frame["H"] = true;
        frame["E"] = *outcome.Error;
        if (outcome.ErrorData) frame["D"] = *outcome.ErrorData;
    }
    return json::serialize(frame);
}

// For failures outside a method's own outcome: there is no H mark and no state is reported.
std::string HubInvocation::ErrorFrame(std::string_view message) const {
    json::object frame;
    frame["I"] = Id;
    frame["E"] = message;
    return json::serialize(frame);
}

}  // namespace service::signalr
