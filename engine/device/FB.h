#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class HttpMethod { GET, POST, DELETE };

struct AccessToken {
    std::string TokenString;
    std::string UserId;
    std::vector<std::string> Permissions;

    // The signed-in user's token; null when nobody is signed in.
    static const AccessToken* CurrentAccessToken();
};

struct LoginResult {
    std::string Error;  // empty: no error
    bool Cancelled = false;
    std::optional<engine::AccessToken> AccessToken;  // set: the user is now signed in
};

struct GraphResult {
    std::string Error;  // empty: no error
    std::map<std::string, std::string> ResultDictionary;
    std::string RawResult;

    // The member's text, or `fallback` when the result has no such member.
    std::string GetValueOrDefault(const std::string& key, const std::string& fallback = {}) const;
};

// What the social sign-in service answers; tests script it with FB::SetResponder. A member left
// empty keeps the default: initialization succeeds, a login is cancelled (the desktop has no
// account dialog), a Graph request fails.
struct FacebookResponder {
    std::function<bool()> init = {};
    std::function<LoginResult(const std::vector<std::string>& permissions)> login = {};
    std::function<GraphResult(const std::string& query, HttpMethod method)> graph = {};
};

// The social sign-in SDK. Completions never run inside the call that asked for them: they
// arrive on a later frame (the frame loop's network pump), as the SDK's callbacks do.
class FB {
public:
    using InitDelegate = std::function<void()>;
    using CoverDelegate = std::function<void(bool isGameShown)>;
    using LoginCallback = std::function<void(const LoginResult&)>;
    using GraphCallback = std::function<void(const GraphResult&)>;

    static bool IsInitialized();
    static bool IsLoggedIn();
    static void Init(InitDelegate onInitComplete, CoverDelegate onCover = {});
    static void ActivateApp();
    static void LogInWithReadPermissions(std::vector<std::string> permissions, LoginCallback callback);
    static void LogOut();
    static void API(std::string query, HttpMethod method, GraphCallback callback);

    // The Graph host, a setting with the SDK's public endpoint as its default.
    static inline std::string GraphApiHost = "https://graph.facebook.com";

    // Stand-in controls: the responder, the SDK covering the app (calls the cover handler given
    // to Init), what the app asked, and a reset to the first-run state.
    static void SetResponder(FacebookResponder responder);
    static void RaiseCover(bool isGameShown);
    static int activateAppCount();
    static const std::vector<std::vector<std::string>>& loginRequests();
    static const std::vector<std::string>& graphRequests();
    static void Reset();
};

}  // namespace engine
