/*
 * Writes a record's texts into the labels of one report row and moves the mark to today's cell.
 */
#include "lobby/ItemMarketResult.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
void Show(engine::Text* label, const std::optional<std::string>& value) {
    // An absent value empties the label, so a row that is filled again keeps no older text.
    if (label) label->text = value.value_or("");
}
}  // namespace

void ItemMarketResult::SetData(const MarketResultModel& marketResultModel) {
    Show(TxtDay, marketResultModel.Date);
    Show(TxtMOne, marketResultModel.MOne);
    Show(TxtMTwo, marketResultModel.MTwo);
    Show(TxtMThree, marketResultModel.MThree);
    Show(TxtMFour, marketResultModel.MFour);
    Show(TxtMFive, marketResultModel.MFive);
    Show(TxtMSix, marketResultModel.MSix);
}

void ItemMarketResult::MarkToday(int month) {
    if (!TodayMark) return;
    engine::Text* cells[] = {TxtMOne, TxtMTwo, TxtMThree, TxtMFour, TxtMFive, TxtMSix};
    // Month 1 is cells[0] and month 6 is cells[5]; 0 or 7 gives no cell, which hides the mark.
    engine::Text* cell = month >= 1 && month <= 6 ? cells[month - 1] : nullptr;
    TodayMark->gameObject()->SetActive(cell != nullptr);
    auto* mark = TodayMark->rectTransform();
    auto* place = cell ? cell->rectTransform() : nullptr;
    if (!mark || !place) return;
    // The position is relative to the anchors, so the mark takes over the cell's anchors along
    // with it.
    mark->SetAnchorMin(place->anchorMin());
    mark->SetAnchorMax(place->anchorMax());
    mark->SetAnchoredPosition(place->anchoredPosition());
}
