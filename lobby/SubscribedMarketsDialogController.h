#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/ui/Forward.h"
#include "records/MarketModel.h"

class AllMarketsDialogController;
class ItemMarket;

// The lobby's board: one row per followed market, in the order the service sends them, rebuilt
// from scratch on every market list. With no followed market only the add-market button shows,
// otherwise the add-more button; both open the catalogue. The share button invites others.
class SubscribedMarketsDialogController : public engine::Component {
    ENGINE_COMPONENT(SubscribedMarketsDialogController)

public:
    static constexpr const char* kShareFileName = "capture.png";
    static constexpr const char* kShareIcon = "app_icon";
    static constexpr const char* kShareSubject = "Download Brivane Results";
    static constexpr const char* kNoInternet = "Please check your internet connection!";

    // The store page the invitation links to; a deployment setting, set by the app at start.
    static inline std::string StoreLink;

    engine::Ref<engine::Button> BtnAddMarket;
    engine::Ref<engine::Button> BtnAddMoreMarket;
    engine::Ref<engine::Button> BtnShare;
    engine::Ref<::ItemMarket> ItemMarket;  // the row template: copied, never shown itself
    engine::Ref<AllMarketsDialogController> AllMarketsDialog;
    std::vector<engine::WeakRef<engine::GameObject>> list;

    void InitDialog();
    void HideDialog();
    void OnApiSuccessMarketList(const std::vector<MarketModel>& marketList);
    void OnApiSuccessMarketSubscribe(const std::vector<MarketModel>& marketList);
    void PopulateList(const std::vector<MarketModel>& marketList);
    void ClearList();
    void Share();

    // The invitation's text, with the store link.
    static std::string ShareText();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OpenCatalogue();

    engine::Subscriptions m_subscriptions;
};
