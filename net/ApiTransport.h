#pragma once
#include <optional>
#include <string>

#include "net/wire/JsonReader.h"
#include "net/wire/OrderedMap.h"

// The road of an API request from the API controller on: the server manager posts it to the
// service. A test may stand in front of it to see what the screens ask for.
class ApiTransport {
public:
    // One request of `method` with its parameters (null or empty ApiUrl: the configured one);
    // `replyData` says what records the reply's Data holds, to read them with the envelope.
    virtual void RaiseAPI(const std::string& method, const wire::OrderedMap<std::string>& data,
                          const std::optional<std::string>& ApiUrl, int ActionCode,
                          const wire::ValueReading& replyData) = 0;

protected:
    ~ApiTransport() = default;
};
