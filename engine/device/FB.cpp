/*
 * Simulates a social sign-in SDK whose answers come from a scriptable responder. Init, login and
 * Graph calls each queue a completion through Later, and the network pump runs the queue through
 * DeliverPending. The responder is consulted at delivery, not at the call, so one installed in
 * between still answers. All of this lives in one State, which Reset replaces whole.
 */
#include "engine/device/FB.h"

#include <deque>

#include "engine/core/NetworkPump.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceReset.h"

namespace engine {

namespace {

struct State {
    FacebookResponder responder;
    bool initialized = false;
    std::optional<AccessToken> token;
    FB::CoverDelegate onCover;
    int activations = 0;
    std::vector<std::vector<std::string>> logins;
    std::vector<std::string> graphs;
    std::deque<std::function<void()>> pending;
};

// Every access goes through here, so the reset hook is registered before any state can be
// recorded.
State& S() {
    RegisterDeviceReset();
    static State s;
    return s;
}

void DeliverPending() {
    // A completion may ask for more; those wait for the next frame.
    auto batch = std::move(S().pending);
    // A moved-from deque has unspecified content, so it is emptied explicitly before completions
    // queue new work.
    S().pending.clear();
    for (auto& completion : batch) completion();
}

void Later(std::function<void()> completion) {
    // Added to the pump once. The second function tells when work is due: never while the queue is
    // empty, otherwise the current time.
    static NetworkPump::Id s_pump = NetworkPump::Add(
        DeliverPending, [] { return S().pending.empty() ? NetworkPump::kNever : Time::unscaledTime(); });
    (void)s_pump;
    S().pending.push_back(std::move(completion));
}

bool AnswerInit() {
    return S().responder.init ? S().responder.init() : true;
}

LoginResult AnswerLogin(const std::vector<std::string>& permissions) {
    if (S().responder.login) return S().responder.login(permissions);
    LoginResult r;
    r.Cancelled = true;
    return r;
}

GraphResult AnswerGraph(const std::string& query, HttpMethod method) {
    if (S().responder.graph) return S().responder.graph(query, method);
    GraphResult r;
    r.Error = "The Graph API cannot be reached from this device";
    return r;
}

}  // namespace

// Points into the shared state, so the pointer must not be kept across a LogOut or Reset.
const AccessToken* AccessToken::CurrentAccessToken() {
    return S().token ? &*S().token : nullptr;
}

std::string GraphResult::GetValueOrDefault(const std::string& key, const std::string& fallback) const {
    auto it = ResultDictionary.find(key);
    return it == ResultDictionary.end() ? fallback : it->second;
}

bool FB::IsInitialized() {
    return S().initialized;
}
bool FB::IsLoggedIn() {
    return S().token.has_value();
}

// The cover handler is in place at once, while IsInitialized changes only when the queued
// completion runs, just before onInitComplete.
void FB::Init(InitDelegate onInitComplete, CoverDelegate onCover) {
    S().onCover = std::move(onCover);
    Later([done = std::move(onInitComplete)] {
        S().initialized = AnswerInit();
        if (done) done();
    });
}

void FB::ActivateApp() {
    ++S().activations;
}

void FB::LogInWithReadPermissions(std::vector<std::string> permissions, LoginCallback callback) {
    S().logins.push_back(permissions);
    Later([permissions = std::move(permissions), callback = std::move(callback)] {
        LoginResult result = AnswerLogin(permissions);
        // The token is stored before the callback runs, so the callback already sees IsLoggedIn as
        // true. A result without a token leaves an earlier sign-in untouched.
        if (result.AccessToken) S().token = result.AccessToken;
        if (callback) callback(result);
    });
}

void FB::LogOut() {
    S().token.reset();
}

void FB::API(std::string query, HttpMethod method, GraphCallback callback) {
    S().graphs.push_back(query);
    Later([query = std::move(query), method, callback = std::move(callback)] {
        GraphResult result = AnswerGraph(query, method);
        if (callback) callback(result);
    });
}

void FB::SetResponder(FacebookResponder responder) {
    S().responder = std::move(responder);
}

void FB::RaiseCover(bool isGameShown) {
    if (S().onCover) S().onCover(isGameShown);
}

int FB::activateAppCount() {
    return S().activations;
}
const std::vector<std::vector<std::string>>& FB::loginRequests() {
    return S().logins;
}
const std::vector<std::string>& FB::graphRequests() {
    return S().graphs;
}

// Completions still queued are dropped without being called, and the responder returns to its
// defaults.
void FB::Reset() {
    S() = State{};
}

}  // namespace engine
