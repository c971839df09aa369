/*
 * Fills one market row from a record, makes further rows from a template and runs the blink of a
 * new result. CreateRow copies the template and passes the record to SetData, which may be called
 * again on the same row whenever a newer record comes. SetData decides whether Blink runs; Blink
 * itself only looks at the result's text and the badge. The blink keeps no flag of its own: the
 * badge's current colour is its state.
 */
#include "lobby/ItemMarket.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/device/Application.h"
#include "engine/image/ColorUtility.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "startup/ApiController.h"

void ItemMarket::SetData(const MarketModel& market) {
    // A second loop on the same badge would undo the flips of the first.
    StopAllCoroutines();
    IsNew = market.IsNew;
    gameObject()->SetActive(true);

    const std::string today = market.ResultToday.value_or("");
    const std::string previous = market.ResultPre.value_or("");
    std::string name = market.MarketName.value_or("");
    // Each space becomes a line break, so a name of three words takes three lines.
    std::replace(name.begin(), name.end(), ' ', '\n');
    if (TxtResultToday) TxtResultToday->text = today.empty() ? "-" : today;
    if (TxtMarketName) TxtMarketName->text = name;
    if (TxtTime) TxtTime->text = market.ResultTime.value_or("");
    if (TxtResultPre) TxtResultPre->text = previous.empty() ? "" : "LAST - " + previous;

    if (engine::Toggle* subscription = toggle()) subscription->SetIsOnWithoutNotify(market.IsSubscribe);
    engine::Image* colourBadge = badge();
    engine::Color colour;
    // An absent or unreadable colour leaves the badge as it is.
    if (colourBadge && market.HexColor && engine::ColorUtility::TryParseHtmlString(*market.HexColor, colour))
        colourBadge->SetColor(colour);

    const bool blinks = market.IsSubscribe && market.IsNew;
    if (NewBadge) NewBadge->SetActive(blinks);
    // Where motion is to be spared, the badge alone marks the new result.
    if (blinks && !engine::Application::reduceMotion()) StartCoroutine(Blink());
}

// The badge is looked up once: a board of many rows blinks them all in one frame.
engine::Routine ItemMarket::Blink() {
    // The badge may be destroyed during a wait; the weak reference then ends the loop at its next
    // round.
    const engine::WeakRef<engine::Image> colourBadge(badge());
    while (true) {
        if (!colourBadge) co_return;
        const bool numeric = TxtResultToday && IsNumeric(TxtResultToday->text);
        // A partly transparent market colour counts as shown, so such a badge blinks too.
        if (numeric) {
            // From an opaque market colour the rounds go to transparent white, to red, to
            // transparent white again.
            colourBadge->SetColor(colourBadge->color().a == 0 ? engine::Color(1, 0, 0, 1)
                                                              : engine::Color(1, 1, 1, 0));
        }
        // The wait stands outside the test: with "-" as the result, the loop would otherwise spin
        // without ever giving the frame back.
        co_await engine::WaitForSeconds{0.5};
    }
}

bool ItemMarket::IsNumeric(std::string_view text) {
    // "42" and "42\n" pass, "42\n\n" does not; a lone line feed leaves nothing and fails below.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ItemMarket* ItemMarket::CreateRow(const MarketModel& market) {
    ItemMarket* row = engine::Object::Instantiate(this, transform()->parent());
    row->SetData(market);
    if (engine::Toggle* subscription = row->toggle()) {
        // The id is copied into the listener, which outlives the record passed in.
        subscription->onValueChanged.AddListener([marketId = market.MarketId.value_or("")](bool isOn) {
            if (ApiController::Instance) ApiController::Instance->SubscribeMarket(marketId, isOn);
        });
    }
    return row;
}

engine::Toggle* ItemMarket::toggle() const {
    return GetComponent<engine::Toggle>();
}

engine::Image* ItemMarket::badge() const {
    const auto& children = gameObject()->children();
    return children.empty() ? nullptr : children.front()->GetComponent<engine::Image>();
}
