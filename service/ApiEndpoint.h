#pragma once
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "net/wire/BaseDataModel.h"
#include "net/wire/OrderedMap.h"
#include "service/Clock.h"
#include "service/Log.h"
#include "service/MarketBook.h"
#include "service/PasswordHash.h"
#include "service/RegistrationLimit.h"
#include "service/Settings.h"
#include "service/Store.h"

namespace service {

// The HTTP API: one form field "Data" holding the envelope enciphered under the API key;
// the reply {"Data":"<cipher>"} holds the answering envelope. Methods are matched in any
// case. Whatever goes wrong (a bad cipher, an unknown method, a missing parameter, an
// unknown user) is answered with an envelope whose Status is false and whose Message says
// what went wrong; only a reply that cannot be enciphered at all has no envelope.
//
// One endpoint serves one thread: each worker of the service has its own, on its own
// connection to the data file; they share only the registration limit.
class ApiEndpoint {
public:
    ApiEndpoint(Store& store, MarketBook& markets, const Settings& settings, const Clock& clock,
                const PasswordHash& passwords, RegistrationLimit& registrations, LogSink log);

    // The reply body for a request body (a urlencoded form) from `client` (its address).
    std::string Handle(std::string_view formBody, const std::string& client);
    BaseDataModel Dispatch(const BaseDataModel& request, const std::string& client);

private:
    using Params = wire::OrderedMap<std::string>;

    BaseDataModel AuthorizeApp(const Params& params);
    BaseDataModel UserRegistration(const Params& params, const std::string& client);
    BaseDataModel UserLogin(const Params& params);
    BaseDataModel UpdateDeviceInfo(const Params& params);
    BaseDataModel MarketList(const Params& params, std::string_view method);
    BaseDataModel MarketSubscribe(const Params& params);
    BaseDataModel MarketMonthResult(const Params& params);

    engine::Result<User> FindUser(const Params& params);
    engine::Result<Market> FindMarket(const Params& params);
    std::int64_t Now() const;
    BaseDataModel Profile(const User& user);
    BaseDataModel Markets(const User& user, std::string_view method);
    std::string Encipher(const BaseDataModel& reply);

    Store& m_store;
    MarketBook& m_markets;
    const Settings& m_settings;
    const Clock& m_clock;
    const PasswordHash& m_passwords;
    RegistrationLimit& m_registrations;
    LogSink m_log;
};

}  // namespace service
