#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Forward.h"
#include "records/MarketResultModel.h"

// One row of the monthly report's grid: the day and one cell per month of the half-year.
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

    void SetData(const MarketResultModel& marketResultModel);
};
