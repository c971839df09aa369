/*
 * Shows a list of markets as rows copied from a template and refills single rows when results come
 * in. Enabling the dialog subscribes to the market list event and requests the list; the reply
 * rebuilds the rows through PopulateList. `m_shown` and `list` are filled in the same order, so
 * one index names a market and its row in both.
 */
#include "lobby/AllMarketsDialogController.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "lobby/ItemMarket.h"
#include "lobby/SubscribedMarketsDialogController.h"
#include "startup/ApiController.h"

void AllMarketsDialogController::OnEnable() {
    // An opened catalogue starts at its top; a new list while it is open keeps the place.
    if (auto* scroll = ItemMarket ? ItemMarket->GetComponentInParent<engine::ScrollRect>() : nullptr)
        scroll->SetVerticalNormalizedPosition(1);
    // Subscribed before the request below, so that the reply has a listener however soon it comes.
    m_subscriptions += ApiController::EventGetMarketList.Subscribe(
        {this, &AllMarketsDialogController::OnApiSuccessMarketList});
    if (ApiController::Instance) ApiController::Instance->GetMarketList();
    if (BtnBack) BtnBack->onClick.AddListener({this, &AllMarketsDialogController::OnBack});
}

void AllMarketsDialogController::OnDisable() {
    m_subscriptions.Clear();
    // Without this, each reopening would add OnBack once more to the same button.
    if (BtnBack) BtnBack->onClick.RemoveAllListeners();
}

void AllMarketsDialogController::InitDialog() {
    gameObject()->SetActive(true);
}

void AllMarketsDialogController::HideDialog() {
    gameObject()->SetActive(false);
}

void AllMarketsDialogController::OnApiSuccessMarketList(const std::vector<MarketModel>& marketList) {
    PopulateList(marketList);
}

void AllMarketsDialogController::PopulateList(const std::vector<MarketModel>& marketList) {
    ClearList();
    m_shown = marketList;
    if (!ItemMarket) return;
    for (const auto& market : marketList) {
        list.emplace_back(ItemMarket->CreateRow(market)->gameObject());
    }
}

// The rows are weak references, so one already destroyed elsewhere is skipped.
void AllMarketsDialogController::ClearList() {
    for (const auto& row : list)
        if (row) engine::Object::Destroy(row.Get());
    list.clear();
}

void AllMarketsDialogController::OnMarketResult(const MarketModel& market) {
    // Bounded by both sizes: without a row template, `m_shown` is filled while `list` stays empty.
    for (std::size_t i = 0; i < m_shown.size() && i < list.size(); ++i) {
        if (m_shown[i].MarketId != market.MarketId) continue;
        // The same result again (another node's announcement, a resync) would restart the blink.
        if (list[i] && m_shown[i] != market) list[i]->GetComponent<::ItemMarket>()->SetData(market);
        // Kept even if the row is gone, so that the next result is compared with the latest one.
        m_shown[i] = market;
        return;
    }
}

void AllMarketsDialogController::OnBack() {
    if (SubscribedMarketsDialog) SubscribedMarketsDialog->InitDialog();
    HideDialog();
}
