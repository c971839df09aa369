/*
 * Keeps the moment of the last confirmation and turns it, with the state of the link, into the
 * label and the offline banner. Confirmed and Saved set the moment and whether it counts as
 * confirmed; connection and network events only report a change. Each of these ends in Refresh,
 * which works out the texts afresh from the fields.
 */
#include "lobby/BoardFreshness.h"

#include "engine/core/GameObject.h"
#include "engine/device/Application.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "net/ServerManager.h"

using engine::ConnectionStates;

void BoardFreshness::OnEnable() {
    m_subscriptions += SignalRConnection::ConnectionStateChanged.Subscribe(
        {this, &BoardFreshness::OnConnectionStateChanged});
    m_subscriptions +=
        SignalRConnection::InternetStateChange.Subscribe({this, &BoardFreshness::OnInternetStateChange});
    // A connection made before the subscription raised no event here, so the current state is
    // asked for.
    if (ServerManager* server = ServerManager::Instance)
        m_wasConnected = m_wasConnected || server->ConnectionState() == ConnectionStates::Connected;
    Refresh();
}

void BoardFreshness::OnDisable() {
    m_subscriptions.Clear();
}

void BoardFreshness::Confirmed(engine::DateTime at) {
    m_at = at.ToUniversalTime();
    m_confirmed = true;
    Refresh();
}

void BoardFreshness::Saved(engine::DateTime confirmedAt) {
    m_at = confirmedAt.ToUniversalTime();
    m_confirmed = false;
    Refresh();
}

// A missing network decides first, whatever the hub says; without a ServerManager the board counts
// as online.
bool BoardFreshness::IsOffline() const {
    if (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable) return true;
    ServerManager* server = ServerManager::Instance;
    if (!server) return false;
    switch (server->ConnectionState()) {
        case ConnectionStates::Connected:
        case ConnectionStates::Initial:
            return false;
        case ConnectionStates::Reconnecting:
        case ConnectionStates::Closed:
            return true;
        default:
            // Any other state is a loss only after an earlier connection; `m_wasConnected` is
            // never reset.
            return m_wasConnected;
    }
}

void BoardFreshness::OnConnectionStateChanged(HubClient&, ConnectionStates, ConnectionStates newState) {
    m_wasConnected = m_wasConnected || newState == ConnectionStates::Connected;
    Refresh();
}

void BoardFreshness::OnInternetStateChange(InternetState) {
    Refresh();
}

void BoardFreshness::Refresh() {
    const std::string time = m_at ? m_at->ToLocalTime().ToString("t") : std::string();
    // With 14:05 saved but unconfirmed, a 24-hour culture reads "Updated 14:05, not yet
    // confirmed"; with no moment the label is empty.
    if (TxtUpdated) TxtUpdated->text = m_at ? kUpdated + time + (m_confirmed ? "" : kNotConfirmed) : "";
    const bool offline = IsOffline();
    // The inner brackets make a std::string first, as two C strings cannot be added.
    if (TxtOffline && offline) TxtOffline->text = m_at ? kOffline + (kShowingFrom + time) : kOffline;
    if (OfflineBanner) OfflineBanner->gameObject()->SetActive(offline);
}
