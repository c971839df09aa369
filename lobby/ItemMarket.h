#pragma once
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Forward.h"
#include "records/MarketModel.h"

// One market row, shared by the board and the catalogue: the name, today's result, the previous
// result, the result time, a colour badge (the image of child 0) and a subscription toggle on
// the row's own object. A new result of a followed market makes the badge blink, and shows a
// small "NEW" badge beside it, so that the cue rests on more than colour and motion; where the
// device asks for reduced motion, the "NEW" badge shows alone.
class ItemMarket : public engine::Component {
    ENGINE_COMPONENT(ItemMarket)

public:
    bool IsNew = false;
    engine::Ref<engine::Text> TxtResultToday;
    engine::Ref<engine::Text> TxtMarketName;
    engine::Ref<engine::Text> TxtResultPre;
    engine::Ref<engine::Text> TxtTime;
    engine::Ref<engine::GameObject> NewBadge;  // shown while the result is new

    // Fills the row from the record; an earlier blink stops first, and setting the toggle from
    // the data notifies nobody.
    void SetData(const MarketModel& market);
    // Every 0.5 s: a shown badge turns transparent white, a hidden one opaque red, as long as
    // today's result is all digits.
    engine::Routine Blink();
    // The whole text is one or more decimal digits; one final line feed may follow.
    static bool IsNumeric(std::string_view text);

    // A copy of this row (the template) under the same parent, filled with the market; only
    // then does its toggle start sending the market's subscription changes to the service.
    ItemMarket* CreateRow(const MarketModel& market);

    engine::Toggle* toggle() const;
    engine::Image* badge() const;
};
