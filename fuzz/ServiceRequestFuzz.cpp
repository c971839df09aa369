// What any client can send the service: a form body or query, and a hub call. Neither crashes,
// and the frames the service answers a call with are JSON that carries the call's id back.
#include <boost/json/parse.hpp>

#include <string>

#include "fuzz/Fuzz.h"
#include "service/http/FormData.h"
#include "service/signalr/Hub.h"
#include "service/signalr/HubInvocation.h"

namespace {

namespace json = boost::json;

void RequireAnswersCall(const std::string& frame, const std::string& id) {
    boost::system::error_code ec;
    json::value parsed = json::parse(frame, ec);
    fuzz::Require(!ec && parsed.is_object(), "an answer frame is a JSON object");
    const json::value* answered = parsed.get_object().if_contains("I");
    fuzz::Require(answered && answered->is_string() && answered->get_string() == id,
                  "an answer carries the call's id");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);

    if (auto form = service::http::FormData::Parse(text)) {
        fuzz::Require(form->size() <= text.size() / 2 + 1, "every field comes from the text");
        form->Get("Data");
    }

    auto call = service::signalr::HubInvocation::Parse(text);
    if (!call) return 0;
    // Whatever the call held, an answer made from it (its own arguments as a result, or a
    // message as an error) is well formed.
    using service::signalr::HubOutcome;
    RequireAnswersCall(call->ResultFrame(HubOutcome::Return(call->Args), call->State, false), call->Id);
    RequireAnswersCall(
        call->ResultFrame(HubOutcome::Fail(call->Method, json::value(call->Args)), json::object(), true),
        call->Id);
    RequireAnswersCall(call->ErrorFrame(call->Hub), call->Id);
    return 0;
}
