#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Forward.h"
#include "records/MarketResultModel.h"

// One row of the monthly report's grid: the day and one cell per month of the half-year; on
// the row of today, a mark under today's cell.
class ItemMarketResult : public engine::Component {
    ENGINE_COMPONENT(ItemMarketResult)

public:
    engine::Ref<engine::Text> TxtDay;
    engine::Ref<engine::Text> TxtMOne;
    engine::Ref<engine::Text> TxtMTwo;
    engine::Ref<engine::Text> TxtMThree;
    engine::Ref<engine::Text> TxtMFour;
    engine::Ref<engine::Text> TxtMFive;
    engine::Ref<engine::Text> TxtMSix;
    engine::Ref<engine::Image> TodayMark;

    void SetData(const MarketResultModel& marketResultModel);
    // The mark under the cell of month `month` of the half-year (1 to 6); any other value: none.
    void MarkToday(int month);
};
