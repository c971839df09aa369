#pragma once
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "service/signalr/Hub.h"

namespace service::signalr {

// A client's call of a hub method: {"H":hub,"M":method,"A":[args],"I":id,"S":{state}}.
// The id may come as a number or a string; it always goes back as a string.
struct HubInvocation {
    std::string Hub;
    std::string Method;
    boost::json::array Args;
    std::string Id;
    boost::json::object State;

    static constexpr std::size_t kMaxStateLength = 4096;

    // Nothing when the text is not an invocation (not JSON, no hub or method name).
    static std::optional<HubInvocation> Parse(std::string_view text);

    // The result frame: S (state entries the method changed), R, I, then H/E/D for errors.
    std::string ResultFrame(const HubOutcome& outcome, const boost::json::object& stateAfter,
                            bool hubError) const;
    std::string ErrorFrame(std::string_view message) const;
};

}  // namespace service::signalr
