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
class BoardFreshness;
class ItemMarket;

// The lobby's board: one row per followed market, in the order the service sends them, rebuilt
// from scratch on every market list. With no followed market only the add-market button shows,
// otherwise the add-more button; both open the catalogue. The share button invites others.
//
// It is never blank: every market list is saved for the user, and the next time the board opens
// it shows the saved one, marked not yet confirmed, until the service answers. A result the
// service announces updates its market's row in place, and the catalogue's too while it is open.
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
    engine::Ref<engine::Text> TxtEmptyBoard;  // what to do, shown with BtnAddMarket
    engine::Ref<engine::Button> BtnAddMoreMarket;
    engine::Ref<engine::Button> BtnShare;
    engine::Ref<::ItemMarket> ItemMarket;  // the row template: copied, never shown itself
    engine::Ref<AllMarketsDialogController> AllMarketsDialog;
    engine::Ref<BoardFreshness> Freshness;
    std::vector<engine::WeakRef<engine::GameObject>> list;

    void InitDialog();
    void HideDialog();
    void OnApiSuccessMarketList(const std::vector<MarketModel>& marketList);
    void OnApiSuccessMarketSubscribe(const std::vector<MarketModel>& marketList);
    void PopulateList(const std::vector<MarketModel>& marketList);
    void ClearList();
    void Share();
    // A result announced by the service: the row of that market, if the board shows it, is
    // filled again; no other row changes.
    void OnMarketResult(const MarketModel& market);
    // Asks the service for the market list again, as opening the board does.
    void Resync();

    // The invitation's text, with the store link.
    static std::string ShareText();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OpenCatalogue();
    void ShowSavedBoard();
    // The rows shown now are the service's word, as of now: saved for the next start.
    void Confirm();

    std::vector<MarketModel> m_shown;  // the market of each row of `list`

    engine::Subscriptions m_subscriptions;
};
