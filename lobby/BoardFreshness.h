#pragma once
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/net/signalr/ConnectionStates.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Forward.h"
#include "net/wire/InternetState.h"

class HubClient;

// How fresh the board's figures are, on screen: under the title "Updated HH:MM" (the device's
// culture) with the moment the service last confirmed them, by a reply or a push, or the same
// marked "not yet confirmed" while the board shows what was saved at an earlier run; and a thin
// banner "Offline — showing results from HH:MM" while the hub is not connected or the device
// has no network. A first connection on its way is no loss of the link; any state but Connected
// after the hub has been connected once is.
class BoardFreshness : public engine::Component {
    ENGINE_COMPONENT(BoardFreshness)

public:
    static constexpr const char* kUpdated = "Updated ";
    static constexpr const char* kNotConfirmed = ", not yet confirmed";
    static constexpr const char* kOffline = "Offline";
    static constexpr const char* kShowingFrom = " \u2014 showing results from ";

    engine::Ref<engine::Text> TxtUpdated;
    engine::Ref<engine::Image> OfflineBanner;
    engine::Ref<engine::Text> TxtOffline;

    // The service confirmed the figures shown now.
    void Confirmed(engine::DateTime at);
    // The board shows figures the service confirmed at an earlier run, not yet at this one.
    void Saved(engine::DateTime confirmedAt);
    bool IsOffline() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnConnectionStateChanged(HubClient& connection, engine::ConnectionStates oldState,
                                  engine::ConnectionStates newState);
    void OnInternetStateChange(InternetState state);
    void Refresh();

    std::optional<engine::DateTime> m_at;  // UTC
    bool m_confirmed = false;
    bool m_wasConnected = false;
    engine::Subscriptions m_subscriptions;
};
