#pragma once
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/device/PushMessaging.h"
#include "engine/ui/Forward.h"
#include "net/wire/BroadcastDataModel.h"
#include "records/UserProfileModel.h"

class MonthlyReportDialogController;
class SubscribedMarketsDialogController;

// The main screen: hosts the board, opens the monthly report, runs the clock, forwards the
// push-messaging token to the service and puts the user back on the hub after the connection
// came back (by itself, or when the app returns to the foreground and finds it down). It hands
// the results the service announces to the board, which asks for the markets again after every
// return: a reconnection or a resume.
class LobbyController : public engine::Component {
    ENGINE_COMPONENT(LobbyController)

public:
    // Two-digit day, month, year and 12-hour clock; '/' is the culture's date separator.
    static constexpr const char* kClockFormat = "dd/MM/yy hh:mm:ss tt";

    std::optional<UserProfileModel> userProfile;
    engine::Ref<engine::Button> BtnMonthlyReport;
    engine::Ref<engine::Text> TxtClock;
    engine::Ref<MonthlyReportDialogController> MonthlyReportDialog;
    engine::Ref<SubscribedMarketsDialogController> SubscribedMarketsDialog;

    void InitDialog();
    void HideDialog();
    void SetProfile();
    void OnTokenReceived(engine::PushMessaging::Sender sender, const engine::TokenReceivedEventArgs& token);
    void OnPushNotificationReceived(engine::PushMessaging::Sender sender,
                                    const engine::MessageReceivedEventArgs& e);
    void OnApplicationForground();
    void OnReconnectedToServer();
    // A broadcast of the service: a declared result goes to the board.
    void OnPublicBroadcast(const BroadcastDataModel& broadcast);

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OpenMonthlyReport();
    void SubscribePushMessaging();

    engine::Subscriptions m_subscriptions;
    engine::Subscriptions m_pushSubscriptions;
};
