#pragma once
#include <map>
#include <optional>
#include <string>

#include "engine/core/Event.h"

namespace engine {

struct TokenReceivedEventArgs {
    std::string Token;
};

struct PushNotification {
    std::string Title;
    std::string Body;
};

struct PushMessage {
    std::string From;
    std::string MessageId;
    std::map<std::string, std::string> Data;
    std::optional<PushNotification> Notification;
};

struct MessageReceivedEventArgs {
    PushMessage Message;
};

// The push-messaging service. Handlers take (sender, args); the sender is always null.
// Deliveries wait in a queue until the event has a handler and then arrive on a frame (the
// frame loop's network pump), the way the platform service holds a token or message back
// until the app listens.
class PushMessaging {
public:
    using Sender = const void*;
    static inline Event<Sender, const TokenReceivedEventArgs&> TokenReceived;
    static inline Event<Sender, const MessageReceivedEventArgs&> MessageReceived;

    // What the platform would do: hand the app a registration token or a message.
    static void DeliverToken(std::string token);
    static void DeliverMessage(PushMessage message);

    // Drops undelivered tokens and messages.
    static void ClearPending();
};

}  // namespace engine
