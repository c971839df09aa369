/*
 * Shows the markets the user follows, updates single rows as results are announced, and saves the
 * board for a later opening. The service's lists arrive as events; they are reduced to the
 * followed markets, drawn by PopulateList and then saved by Confirm. m_shown holds the records and
 * list the rows made from them, at the same indexes, which OnMarketResult relies on. Confirm runs
 * only on news from the service, not when the saved board is drawn, so the saved time stays that
 * of the last news.
 */
#include "lobby/SubscribedMarketsDialogController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/Application.h"
#include "engine/device/File.h"
#include "engine/device/NativeShare.h"
#include "engine/image/Resources.h"
#include "engine/image/Texture2D.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "lobby/AllMarketsDialogController.h"
#include "lobby/BoardFreshness.h"
#include "lobby/ItemMarket.h"
#include "prefs/PreferenceManager.h"
#include "shell/ApplicationManager.h"
#include "startup/ApiController.h"

void SubscribedMarketsDialogController::OnEnable() {
    // An opened board starts at its top; a new list while it is open keeps the place.
    if (auto* scroll = ItemMarket ? ItemMarket->GetComponentInParent<engine::ScrollRect>() : nullptr)
        scroll->SetVerticalNormalizedPosition(1);
    m_subscriptions += ApiController::EventGetMarketList.Subscribe(
        {this, &SubscribedMarketsDialogController::OnApiSuccessMarketList});
    m_subscriptions += ApiController::EventMarketSubscribed.Subscribe(
        {this, &SubscribedMarketsDialogController::OnApiSuccessMarketSubscribe});
    // Sent after both subscriptions, so that the answer finds its handler in place.
    if (ApiController::Instance) ApiController::Instance->GetMarketList();
    if (BtnAddMarket)
        BtnAddMarket->onClick.AddListener({this, &SubscribedMarketsDialogController::OpenCatalogue});
    if (BtnAddMoreMarket)
        BtnAddMoreMarket->onClick.AddListener({this, &SubscribedMarketsDialogController::OpenCatalogue});
    if (BtnShare) BtnShare->onClick.AddListener({this, &SubscribedMarketsDialogController::Share});
    // Bridges the wait for the answer. Rows left from an earlier activation, or already drawn from
    // the answer, are not replaced by the saved ones.
    if (list.empty()) ShowSavedBoard();
}

void SubscribedMarketsDialogController::OnDisable() {
    // While the board is inactive, lists from the service pass it by; OnEnable asks for a fresh
    // one.
    m_subscriptions.Clear();
    if (BtnAddMarket) BtnAddMarket->onClick.RemoveAllListeners();
    if (BtnAddMoreMarket) BtnAddMoreMarket->onClick.RemoveAllListeners();
    if (BtnShare) BtnShare->onClick.RemoveAllListeners();
}

void SubscribedMarketsDialogController::InitDialog() {
    gameObject()->SetActive(true);
}

void SubscribedMarketsDialogController::HideDialog() {
    gameObject()->SetActive(false);
}

void SubscribedMarketsDialogController::OnApiSuccessMarketList(const std::vector<MarketModel>& marketList) {
    std::vector<MarketModel> followed;
    for (const auto& market : marketList)
        if (market.IsSubscribe) followed.push_back(market);
    // Drawing comes first because it sets m_shown, which Confirm saves.
    PopulateList(followed);
    Confirm();
}

void SubscribedMarketsDialogController::OnApiSuccessMarketSubscribe(
    const std::vector<MarketModel>& marketList) {
    // This reply is treated as a full list too: a market no longer followed loses its row, and a
    // newly followed one gains it.
    OnApiSuccessMarketList(marketList);
}

void SubscribedMarketsDialogController::PopulateList(const std::vector<MarketModel>& marketList) {
    ClearList();
    // An empty board offers its own button and text; from one market on, the "more" button takes
    // their place.
    if (BtnAddMarket) BtnAddMarket->gameObject()->SetActive(marketList.empty());
    if (TxtEmptyBoard) TxtEmptyBoard->gameObject()->SetActive(marketList.empty());
    if (BtnAddMoreMarket) BtnAddMoreMarket->gameObject()->SetActive(!marketList.empty());
    // Set before the template check, so that the records are kept, and can be saved, even when no
    // rows can be made.
    m_shown = marketList;
    if (!ItemMarket) return;
    for (const auto& market : marketList) {
        // The rows are held weakly, in the order of the records.
        list.emplace_back(ItemMarket->CreateRow(market)->gameObject());
    }
}

void SubscribedMarketsDialogController::ClearList() {
    for (const auto& row : list)
        if (row) engine::Object::Destroy(row.Get());
    list.clear();
}

void SubscribedMarketsDialogController::Share() {
    if (!ApplicationManager::GetInternetStatus()) {
        if (ApplicationManager::Instance) ApplicationManager::Instance->ShowToast(kNoInternet, true);
        return;
    }
    auto icon = engine::Resources::Load<engine::Texture2D>(kShareIcon);
    // A missing picture gives no bytes and so ends in the same warning as a failed write.
    const auto png = icon ? icon->EncodeToPNG() : std::vector<uint8_t>{};
    const std::string path = engine::Path::Combine(engine::Application::temporaryCachePath(), kShareFileName);
    const auto written = png.empty() ? engine::Failure("there is no picture to write")
                                     : engine::File::WriteAllBytes(path, png);
    if (!written) {
        engine::Log::Warning("Share::::the invitation picture could not be written " + written.Error());
        return;
    }
    engine::NativeShare().AddFile(path).SetSubject(kShareSubject).SetText(ShareText()).Share();
}

std::string SubscribedMarketsDialogController::ShareText() {
    return "Get Access to instant results\n Link: " + StoreLink;
}

void SubscribedMarketsDialogController::OnMarketResult(const MarketModel& market) {
    // Both sizes are checked because without a row template list stays empty while m_shown is
    // filled.
    for (std::size_t i = 0; i < m_shown.size() && i < list.size(); ++i) {
        if (m_shown[i].MarketId != market.MarketId) continue;
        // The same result again (another node's announcement, a resync) would restart the blink.
        if (list[i] && m_shown[i] != market) list[i]->GetComponent<::ItemMarket>()->SetData(market);
        // The new record has to be in m_shown before Confirm saves the board. A repeated result
        // also gets here: it changes no row but proves the board up to date.
        m_shown[i] = market;
        Confirm();
        break;
    }
    // The catalogue is told of markets the board does not hold as well, but only while it is on
    // screen.
    if (AllMarketsDialog && AllMarketsDialog->gameObject()->activeInHierarchy())
        AllMarketsDialog->OnMarketResult(market);
}

void SubscribedMarketsDialogController::Resync() {
    // The answer comes back through the list event and redraws the whole board.
    if (ApiController::Instance) ApiController::Instance->GetMarketList();
}

void SubscribedMarketsDialogController::OpenCatalogue() {
    if (AllMarketsDialog) AllMarketsDialog->InitDialog();
}

void SubscribedMarketsDialogController::ShowSavedBoard() {
    const auto saved = PreferenceManager::GetMarketBoard();
    if (!saved) return;
    PopulateList(saved->Markets);
    // The saved ticks were taken from UtcNow, so they are read back as UTC; taken as local time,
    // the board's age would be two hours off at UTC+2.
    if (Freshness) Freshness->Saved(engine::DateTime(saved->ConfirmedAt, engine::DateTimeKind::Utc));
}

void SubscribedMarketsDialogController::Confirm() {
    const engine::DateTime now = engine::DateTime::UtcNow();
    if (Freshness) Freshness->Confirmed(now);
    const auto profile = PreferenceManager::GetUserProfile();
    // Without a known user the time shown is still updated, but nothing is saved, as a saved board
    // carries its user's id.
    if (!profile || !profile->UserId) return;
    SavedBoard board;
    board.UserId = profile->UserId;
    board.ConfirmedAt = now.Ticks();
    board.Markets = m_shown;
    PreferenceManager::SetMarketBoard(board);
}
