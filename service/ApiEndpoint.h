#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "net/wire/BaseDataModel.h"
#include "net/wire/OrderedMap.h"
#include "service/Clock.h"
#include "service/Log.h"
#include "service/MarketBook.h"
#include "service/Settings.h"
#include "service/Store.h"

namespace service {

// The HTTP API: one form field "Data" holding the envelope enciphered under the API key;
// the reply {"Data":"<cipher>"} holds the answering envelope. Methods are matched in any
// case. Whatever goes wrong (a bad cipher, an unknown method, a missing parameter, an
// unknown user) is answered with an envelope whose Status is false and whose Message says
// what went wrong; only a reply that cannot be enciphered at all has no envelope.
class ApiEndpoint {
public:
    ApiEndpoint(Store& store, MarketBook& markets, const Settings& settings, const Clock& clock, LogSink log);

    // The reply body for a request body (a urlencoded form).
    std::string Handle(std::string_view formBody);
    BaseDataModel Dispatch(const BaseDataModel& request);

private:
    using Params = wire::OrderedMap<std::string>;

    BaseDataModel AuthorizeApp(const Params& params);
    BaseDataModel UserRegistration(const Params& params);
    BaseDataModel UserLogin(const Params& params);
    BaseDataModel UpdateDeviceInfo(const Params& params);
    BaseDataModel MarketList(const Params& params, std::string_view method);
    BaseDataModel MarketSubscribe(const Params& params);
    BaseDataModel MarketMonthResult(const Params& params);

    std::optional<User> FindUser(const Params& params, std::string& error);
    std::optional<Market> FindMarket(const Params& params, std::string& error);
    std::int64_t Now() const;
    BaseDataModel Profile(const User& user);
    BaseDataModel Markets(const User& user, std::string_view method);
    std::string Encipher(const BaseDataModel& reply);

    Store& m_store;
    MarketBook& m_markets;
    const Settings& m_settings;
    const Clock& m_clock;
    LogSink m_log;
};

}  // namespace service
