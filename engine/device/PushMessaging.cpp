/*
 * Holds push tokens and messages in two first-in, first-out queues until their events have
 * handlers. A delivery only queues its value; the events are raised later, when the network pump
 * calls back.
 */
#include "engine/device/PushMessaging.h"

#include <deque>

#include "engine/core/NetworkPump.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceReset.h"

namespace engine {

namespace {

std::deque<std::string> s_tokens;
std::deque<PushMessage> s_messages;

// Handlers are checked again on each pass, since one may unsubscribe while running. An item leaves
// its queue before the raise, so a handler may deliver more or clear the queues.
void DeliverPending() {
    while (!s_tokens.empty() && !PushMessaging::TokenReceived.empty()) {
        TokenReceivedEventArgs args{std::move(s_tokens.front())};
        s_tokens.pop_front();
        PushMessaging::TokenReceived.Raise(nullptr, args);
    }
    while (!s_messages.empty() && !PushMessaging::MessageReceived.empty()) {
        MessageReceivedEventArgs args{std::move(s_messages.front())};
        s_messages.pop_front();
        PushMessaging::MessageReceived.Raise(nullptr, args);
    }
}

void EnsurePump() {
    RegisterDeviceReset();
    // The static registers the pair once, however many deliveries follow; the second callback
    // reports work as due now or never.
    static NetworkPump::Id s_pump = NetworkPump::Add(DeliverPending, [] {
        const bool owed = (!s_tokens.empty() && !PushMessaging::TokenReceived.empty()) ||
                          (!s_messages.empty() && !PushMessaging::MessageReceived.empty());
        return owed ? Time::unscaledTime() : NetworkPump::kNever;
    });
    (void)s_pump;
}

}  // namespace

void PushMessaging::DeliverToken(std::string token) {
    EnsurePump();
    s_tokens.push_back(std::move(token));
}

void PushMessaging::DeliverMessage(PushMessage message) {
    EnsurePump();
    s_messages.push_back(std::move(message));
}

void PushMessaging::ClearPending() {
    s_tokens.clear();
    s_messages.clear();
}

}  // namespace engine
