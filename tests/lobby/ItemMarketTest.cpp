/*
 * Checks how one market row turns a MarketModel into texts, a toggle state, a badge colour and a
 * blink. Each fixture case builds a row on a reset engine, hands it records through SetData and
 * reads the widgets back, often filling the same row twice to see what the second record changes
 * or leaves. Blinking is followed by moving engine time with Engine::Advance, not by waiting. It
 * takes a followed market, a new result and a result of digits together, and reduced motion turns
 * it off.
 */
#include "lobby/ItemMarket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/device/DeviceProfile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "scenes/LobbySceneBuilder.h"
#include "scenes/UiKit.h"

namespace {

using engine::Color;

// The defaults describe a followed market without a new result, so a case that passes only texts
// gets a row that does not blink. Blink cases must set isNew themselves.
MarketModel Market(std::string name, std::string today, std::string previous, bool subscribe = true,
                   bool isNew = false, std::string colour = "#3949AB") {
    MarketModel market;
    market.MarketId = "3";
    market.MarketName = std::move(name);
    market.ResultToday = std::move(today);
    market.ResultPre = std::move(previous);
    market.ResultTime = "09:30 AM";
    market.HexColor = std::move(colour);
    market.IsSubscribe = subscribe;
    market.IsNew = isNew;
    return market;
}

// One row built as the scenes build it, under a canvas; the template's copies are what the
// screens fill, but the template takes SetData just the same.
class ItemMarketTest : public testing::Test {
protected:
    // The engine is reset before anything is built, so no state from an earlier case reaches the
    // new row.
    void SetUp() override {
        engine::Engine::Reset();
        engine::GameObject* canvas = UiKit::Canvas("Canvas");
        row = LobbySceneBuilder::BuildMarketRow(canvas->transform());
    }
    void TearDown() override { engine::Engine::Reset(); }

    // Returns a copy, so a colour kept from before an Advance can be compared with the one after
    // it.
    Color badge() const { return row->badge()->color(); }

    ItemMarket* row = nullptr;
};

// The first three texts go into the record; the shown ones are what the row must read afterwards.
struct TextCase {
    const char* name;
    const char* today;
    const char* previous;
    const char* shownName;
    const char* shownToday;
    const char* shownPrevious;
};

class ItemMarketTexts : public ItemMarketTest, public testing::WithParamInterface<TextCase> {};

TEST_P(ItemMarketTexts, ShowTheRecordAsTheBoardReadsIt) {
    const TextCase& c = GetParam();
    row->SetData(Market(c.name, c.today, c.previous));
    EXPECT_EQ(row->TxtMarketName->text, c.shownName);
    EXPECT_EQ(row->TxtResultToday->text, c.shownToday);
    EXPECT_EQ(row->TxtResultPre->text, c.shownPrevious);
    EXPECT_EQ(row->TxtTime->text, "09:30 AM");
}

// Spaces in the name become line breaks, so "Three Word Name" takes three lines. An empty result
// of today reads "-", while an empty previous result drops its "LAST - " prefix too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemMarketTexts,
    testing::Values(TextCase{"Morning Star", "", "45", "Morning\nStar", "-", "LAST - 45"},
                    TextCase{"Kalyan", "27", "", "Kalyan", "27", ""},
                    TextCase{"Three Word Name", "5", "06", "Three\nWord\nName", "5", "LAST - 06"}));

// The record is left as constructed, with no text assigned, and SetData must still accept it.
TEST_F(ItemMarketTest, NullTextsShowAsEmptyOrDash) {
    MarketModel market;
    row->SetData(market);
    EXPECT_EQ(row->TxtResultToday->text, "-");
    EXPECT_EQ(row->TxtResultPre->text, "");
    EXPECT_EQ(row->TxtMarketName->text, "");
    EXPECT_EQ(row->TxtTime->text, "");
}

TEST_F(ItemMarketTest, SetDataShowsTheRowAndItsSubscriptionWithoutNotifying) {
    int notified = 0;
    row->toggle()->onValueChanged.AddListener([&](bool) { ++notified; });
    row->SetData(Market("A", "1", "2", false));
    EXPECT_TRUE(row->gameObject()->activeSelf());
    EXPECT_FALSE(row->toggle()->isOn());
    // This call turns the toggle from off to on, so a setter that notified would be counted at
    // least once.
    row->SetData(Market("A", "1", "2", true));
    EXPECT_TRUE(row->toggle()->isOn());
    EXPECT_EQ(notified, 0);
}

TEST_F(ItemMarketTest, TheBadgeTakesTheMarketColourAndKeepsItsOwnWhenTheColourDoesNotParse) {
    row->SetData(Market("A", "1", "2", true, false, "#FF000080"));
    EXPECT_EQ(engine::Color32(badge()), engine::Color32(255, 0, 0, 128));
    // Each of these fails to parse: no hash sign, five digits, a leading space, nothing at all, an
    // unknown name. The badge keeps the colour of the last record that did parse, here the
    // half-transparent red with alpha 0x80 = 128.
    for (const char* bad : {"FF0000", "#12345", " #FFF", "", "bluish"}) {
        row->SetData(Market("A", "1", "2", true, false, bad));
        EXPECT_EQ(engine::Color32(badge()), engine::Color32(255, 0, 0, 128)) << bad;
    }
    row->SetData(Market("A", "1", "2", true, false, "teal"));
    EXPECT_EQ(engine::Color32(badge()), engine::Color32(0, 128, 128, 255));
}

TEST_F(ItemMarketTest, ANewResultOfAFollowedMarketBlinksTransparentAndRedEveryHalfSecond) {
    row->SetData(Market("A", "45", "2", true, true, "#3949AB"));
    EXPECT_EQ(badge(), Color(1, 1, 1, 0));  // the first step runs at once
    std::vector<Color> seen;
    for (int i = 0; i < 4; ++i) {
        engine::Engine::Advance(0.5);
        seen.push_back(badge());
    }
    // Counted from SetData, the badge is transparent at 0 s, red at 0.5, transparent at 1.0, red
    // at 1.5 and transparent at 2.0. Exact comparison works because the blink colours use only 0
    // and 1.
    EXPECT_EQ(seen, (std::vector<Color>{Color(1, 0, 0, 1), Color(1, 1, 1, 0), Color(1, 0, 0, 1),
                                        Color(1, 1, 1, 0)}));
}

TEST_F(ItemMarketTest, ANewResultShowsTheNewBadgeBesideTheBlink) {
    row->SetData(Market("A", "45", "2", true, true, "#3949AB"));
    EXPECT_TRUE(row->NewBadge->activeSelf());
    row->SetData(Market("A", "45", "2", true, false, "#3949AB"));
    EXPECT_FALSE(row->NewBadge->activeSelf());
    row->SetData(Market("A", "45", "2", false, true, "#3949AB"));  // not followed: no cue
    EXPECT_FALSE(row->NewBadge->activeSelf());
}

// A phone set to remove animations: the badge alone says the result is new.
TEST_F(ItemMarketTest, WithReducedMotionTheNewBadgeShowsAndNothingBlinks) {
    // Set before SetData, which would otherwise run the first blink step at once.
    engine::DeviceProfile::Current().reduceMotion = true;
    row->SetData(Market("A", "45", "2", true, true, "#3949AB"));
    EXPECT_TRUE(row->NewBadge->activeSelf());
    for (int i = 0; i < 4; ++i) {
        engine::Engine::Advance(0.5);
        EXPECT_EQ(engine::Color32(badge()), engine::Color32(0x39, 0x49, 0xAB, 0xFF)) << i;
    }
    // The profile is shared between cases and TearDown resets only the engine, so without this the
    // setting would carry over into later cases of the same process.
    engine::DeviceProfile::Reset();
}

TEST_F(ItemMarketTest, ABlinkChangesNothingInsideItsHalfSecond) {
    row->SetData(Market("A", "45", "2", true, true));
    engine::Engine::Advance(0.25);
    EXPECT_EQ(badge(), Color(1, 1, 1, 0));
}

// The blink sets whole colours, alpha included: red comes out at alpha 1, not at the 0x80 of the
// market's own colour.
TEST_F(ItemMarketTest, APartlyTransparentColourBlinksLikeAnOpaqueOne) {
    row->SetData(Market("A", "45", "2", true, true, "#3949AB80"));
    EXPECT_EQ(badge(), Color(1, 1, 1, 0));
    engine::Engine::Advance(0.5);
    EXPECT_EQ(badge(), Color(1, 0, 0, 1));
}

struct NoBlinkCase {
    const char* why;
    const char* today;
    bool subscribe;
    bool isNew;
};

class ItemMarketNoBlink : public ItemMarketTest, public testing::WithParamInterface<NoBlinkCase> {};

TEST_P(ItemMarketNoBlink, KeepsTheMarketColour) {
    const NoBlinkCase& c = GetParam();
    row->SetData(Market("A", c.today, "2", c.subscribe, c.isNew, "#3949AB"));
    const Color colour = badge();
    // A running blink would have stepped at 0.5, 1.0 and 1.5 seconds and be red by now.
    engine::Engine::Advance(1.6);
    EXPECT_EQ(badge(), colour);
    // Catches a blink whose first step had already made the badge transparent before the colour
    // was noted.
    EXPECT_EQ(colour.a, 1);
}

// Each case breaks one condition of the blink and meets the other two, so a condition dropped from
// the row's check fails its own case.
INSTANTIATE_TEST_SUITE_P(Cases, ItemMarketNoBlink,
                         testing::Values(NoBlinkCase{"no result today", "", true, true},
                                         NoBlinkCase{"not all digits", "4a", true, true},
                                         NoBlinkCase{"new but not followed", "45", false, true},
                                         NoBlinkCase{"followed but not new", "45", true, false}));

TEST_F(ItemMarketTest, SetDataAgainStopsTheBlinkBeforeRefilling) {
    row->SetData(Market("A", "45", "2", true, true, "#3949AB"));
    row->SetData(Market("A", "45", "2", true, false, "#00897B"));
    // Long enough for a blink left over from the first record to paint its red over the new colour
    // at 1.5 seconds.
    engine::Engine::Advance(1.6);
    EXPECT_EQ(engine::Color32(badge()), engine::Color32(0x00, 0x89, 0x7B, 255));
    EXPECT_FALSE(row->IsNew);
}

// One line feed after the digits is accepted, so "45\n" passes, but "\n" has no digit and "45\n\n"
// has one too many. Signs, points and spaces are refused, wherever they stand.
TEST(ItemMarketIsNumeric, AcceptsOnlyWholeRunsOfDecimalDigits) {
    struct Case {
        const char* text;
        bool numeric;
    };
    for (const Case& c : {Case{"0", true}, Case{"45", true}, Case{"007", true}, Case{"45\n", true},
                          Case{"", false}, Case{"-", false}, Case{"4 5", false}, Case{" 45", false},
                          Case{"4.5", false}, Case{"-4", false}, Case{"\n", false}, Case{"45\n\n", false}}) {
        EXPECT_EQ(ItemMarket::IsNumeric(c.text), c.numeric) << '"' << c.text << '"';
    }
}

}  // namespace
