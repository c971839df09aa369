#include "lobby/ItemMarketResult.h"

#include "engine/ui/Text.h"

namespace {
void Show(engine::Text* label, const std::optional<std::string>& value) {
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
