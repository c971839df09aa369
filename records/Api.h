#pragma once
#include <string>
#include <string_view>

// The service's API method names; each is a request envelope's Method and names its reply.
// BASE_URL and BASE_API belong to the deployment: they are set from its settings at start-up
// (SetBaseUrl) and are empty until then. Requests themselves go to the configured BaseURL.
class Api {
public:
    static constexpr std::string_view UPDATE_DEVICE_INFO = "update-device-info";
    static constexpr std::string_view AUTHORIZE_APP = "authorize-app";
    static constexpr std::string_view USER_REGISTRATION = "user-registration";
    static constexpr std::string_view USER_LOGIN = "user-login";
    static constexpr std::string_view MARKET_MONTH_RESULT = "market-month-result";
    static constexpr std::string_view MARKET_LIST = "market-list";
    static constexpr std::string_view MARKET_NAME_LIST = "market-name-list";
    static constexpr std::string_view MARKET_SUBSCRIBE = "market-subscribe";

    static void SetBaseUrl(std::string baseUrl) { s_baseUrl = std::move(baseUrl); }
    // The service's base address.
    static const std::string& BASE_URL() { return s_baseUrl; }
    // The API root: the base address with the path "api/app" appended.
    static std::string BASE_API() {
        if (s_baseUrl.empty()) return {};
        return s_baseUrl + (s_baseUrl.back() == '/' ? "api/app" : "/api/app");
    }

private:
    static inline std::string s_baseUrl;
};
