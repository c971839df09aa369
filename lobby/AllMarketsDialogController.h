#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/ui/Forward.h"
#include "records/MarketModel.h"

class ItemMarket;
class SubscribedMarketsDialogController;

// The catalogue: every market the service offers, followed or not, each switched on or off by
// its row's toggle, which is sent to the service at once. Back returns to the board.
class AllMarketsDialogController : public engine::Component {
    ENGINE_COMPONENT(AllMarketsDialogController)

public:
    engine::Ref<::ItemMarket> ItemMarket;  // the row template: copied, never shown itself
    engine::Ref<engine::Button> BtnBack;
    engine::Ref<SubscribedMarketsDialogController> SubscribedMarketsDialog;
    std::vector<engine::WeakRef<engine::GameObject>> list;

    void InitDialog();
    void HideDialog();
    void OnApiSuccessMarketList(const std::vector<MarketModel>& marketList);
    void PopulateList(const std::vector<MarketModel>& marketList);
    void ClearList();
    // A result announced by the service: the row of that market is filled again.
    void OnMarketResult(const MarketModel& market);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnBack();

    engine::Subscriptions m_subscriptions;
    std::vector<MarketModel> m_shown;  // the market of each row of `list`
};
