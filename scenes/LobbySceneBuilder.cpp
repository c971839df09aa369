/*
 * Builds the lobby's screens in code: helpers create the objects of one screen, put its controller
 * on the root, store the parts in the controller's fields and return it. Build calls them in
 * drawing order and then links the controllers to one another, which is possible only once they
 * exist. The rows that lists show are copies of inactive templates kept inside those lists. Build
 * and BuildScene hold a BuildScope, so components wake with their fields already filled; a part
 * added here must be assigned before that scope ends.
 */
#include "scenes/LobbySceneBuilder.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/ContrastText.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "lobby/AllMarketsDialogController.h"
#include "lobby/BoardFreshness.h"
#include "lobby/ItemMarket.h"
#include "lobby/ItemMarketResult.h"
#include "lobby/LobbyController.h"
#include "lobby/LobbySceneManager.h"
#include "lobby/MonthlyReportDialogController.h"
#include "lobby/SubscribedMarketsDialogController.h"
#include "scenes/UiKit.h"

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using UiKit::Anchored;

namespace {

// Heights and offsets are in units of the 1080x2340 canvas. kGridTop follows from what stands
// above it in the report: the market name starts 450 down and is 80 high, so it ends at 530, and
// the grid's title row begins 10 below.
constexpr float kHeaderHeight = 220;
constexpr float kRowHeight = 150;
constexpr float kRowSpacing = 6;
constexpr float kGridRowHeight = 52;
constexpr float kGridTop = 540;
constexpr Color kOfflineBanner{0.98f, 0.55f, 0.25f, 1};

// Rows stacked in a list that scrolls when they outgrow `placement`: the list is the viewport
// (clear, so that a drag between rows still scrolls), its child "Content" holds the rows.
// Returns the content.
engine::Transform* RowList(const std::string& name, engine::Transform* parent,
                           const UiKit::Placement& placement, float spacing) {
    // The mask cuts off rows that reach beyond the list's own rectangle, so they don't show over
    // the parts above and below it.
    GameObject* list = UiKit::Panel(name, parent, placement, Color::clear())->gameObject();
    list->AddComponent<engine::RectMask2D>();
    // The content starts with no height: the layout group stacks the rows and the fitter then sets
    // the height they need. Without the fitter it would stay at 0 and the scroll view would have
    // no length to scroll.
    GameObject* content = UiKit::Place("Content", list->transform(), UiKit::TopBand(0, 0));
    // Room around the rows for the keyboard's focus ring.
    content->AddComponent<engine::VerticalLayoutGroup>(8.0f, 24.0f, spacing, 8.0f);
    content->AddComponent<engine::ContentSizeFitter>()->verticalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;
    auto* scroll = list->AddComponent<engine::ScrollRect>();
    scroll->viewport = static_cast<engine::RectTransform*>(list->transform());
    scroll->content = static_cast<engine::RectTransform*>(content->transform());
    return content->transform();
}

// A back button and a title across the top of a full-screen dialog.
engine::Button* DialogHeader(engine::Transform* dialog, const std::string& title) {
    // The band is 180 high and fixed, so a dialog has to start its own content below that; the
    // catalogue's list starts at 200, the report's dropdowns too.
    engine::Transform* header =
        UiKit::Panel("Header", dialog, UiKit::TopBand(0, 180), UiKit::kPanel)->transform();
    UiKit::ReadsAs(header->gameObject(), engine::TextViewRole::Row);
    // The title spans the whole band, which centres it on the screen rather than in the space
    // beside the button. The button is made after it and so lies over it.
    UiKit::Label("Title", header, UiKit::kStretch, title, 52, UiKit::kAccent, TextAnchor::MiddleCenter, true);
    return UiKit::Button("BtnBack", header, Anchored({0, 0.5f}, {24, 0}, {200, 110}), "Back", UiKit::kMuted);
}

// Builds the board below the lobby's header. The returned controller still lacks its
// AllMarketsDialog, which Build sets once the catalogue exists.
SubscribedMarketsDialogController* BuildBoard(engine::Transform* parent) {
    GameObject* board = UiKit::Place("SubscribedMarkets", parent, UiKit::Between(kHeaderHeight, 0));
    // The lobby opens the board when it becomes active.
    board->SetActive(false);
    auto* controller = board->AddComponent<SubscribedMarketsDialogController>();
    engine::Transform* b = board->transform();

    UiKit::Label("Title", b, {{0, 1}, {1, 1}, {0, 1}, {40, -8}, {-300, 78}}, "My Markets", 44, Color::white(),
                 TextAnchor::MiddleLeft, true);
    controller->BtnShare =
        UiKit::Button("BtnShare", b, Anchored({1, 1}, {-24, -18}, {220, 84}), "Share", UiKit::kAccent);

    // Under the title: when the figures were confirmed, and over that line, while the link is
    // down, a banner that gives the same time.
    auto* freshness = board->AddComponent<BoardFreshness>();
    // The freshness component sits on the board itself, so it goes inactive with it; the
    // controller reaches it through this field.
    controller->Freshness = freshness;
    freshness->TxtUpdated = UiKit::Label("TxtUpdated", b, {{0, 1}, {1, 1}, {0, 1}, {40, -86}, {-300, 36}}, "",
                                         28, UiKit::kMuted, TextAnchor::MiddleLeft);
    // The banner covers 84 to 124 from the top and the line under it 86 to 122, so the banner
    // hides that line completely. The list starts at 126, so neither moves the rows when it
    // appears.
    freshness->OfflineBanner =
        UiKit::Panel("OfflineBanner", b, UiKit::TopBand(84, 40), kOfflineBanner, false);
    freshness->OfflineBanner->gameObject()->SetActive(false);
    // A child of the banner, so that showing or hiding the banner takes the text along.
    freshness->TxtOffline = UiKit::Label("TxtOffline", freshness->OfflineBanner->transform(), UiKit::kStretch,
                                         "", 28, UiKit::kBackground, TextAnchor::MiddleCenter, true);

    // The 140 left free at the bottom is for BtnAddMoreMarket, which stands 20 up and is 100 high:
    // it ends at 120, 20 short of the list.
    engine::Transform* list = RowList("List", b, UiKit::Between(126, 140), kRowSpacing);
    controller->ItemMarket = LobbySceneBuilder::BuildMarketRow(list);

    // With nothing followed: what to do, above the button that does it.
    controller->TxtEmptyBoard =
        UiKit::Label("TxtEmptyBoard", b, Anchored({0.5f, 0.5f}, {0, 300}, {1020, 80}),
                     "Follow a market to see its results here", 42, Color::white(), TextAnchor::MiddleCenter);
    // This label and both add buttons start hidden, so a board that has just been built claims
    // neither that markets are followed nor that none are.
    controller->TxtEmptyBoard->gameObject()->SetActive(false);
    controller->BtnAddMarket = UiKit::Button("BtnAddMarket", b, Anchored({0.5f, 0.5f}, {0, 120}, {640, 180}),
                                             "+ Add Market", UiKit::kAccent, 52);
    controller->BtnAddMarket->gameObject()->SetActive(false);
    controller->BtnAddMoreMarket =
        UiKit::Button("BtnAddMoreMarket", b, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {-48, 100}},
                      "+ Add More Markets", UiKit::kAccent, 44);
    controller->BtnAddMoreMarket->gameObject()->SetActive(false);
    return controller;
}

// Builds the catalogue as a full-screen dialog with an opaque background. It gets a row template
// of its own, with the caption under the switch, so changing a catalogue row leaves the board's
// rows as they are.
AllMarketsDialogController* BuildCatalogue(engine::Transform* parent) {
    GameObject* dialog =
        UiKit::Panel("AllMarkets", parent, UiKit::kStretch, UiKit::kBackground)->gameObject();
    // Made inactive before the controller is added; the dialog stays closed until its object is
    // activated.
    dialog->SetActive(false);
    UiKit::ReadsAs(dialog, engine::TextViewRole::Screen);
    auto* controller = dialog->AddComponent<AllMarketsDialogController>();
    controller->BtnBack = DialogHeader(dialog->transform(), "All Markets");
    engine::Transform* list = RowList("List", dialog->transform(), UiKit::Between(200, 0), kRowSpacing);
    controller->ItemMarket = LobbySceneBuilder::BuildMarketRow(list, true);
    return controller;
}

// Seven cells across a grid row: the day, then the six months of the half-year.
void GridCells(engine::Transform* row, const char* const names[7], Color color, bool bold) {
    // Widths are fractions of the row: the day takes 0.16 and each month 0.84 / 6 = 0.14. Cell 1
    // thus runs from 0.16 to 0.30 and cell 6 from 0.86 to 1. The title row and the day rows share
    // this arithmetic, which keeps their columns in proportion.
    constexpr float kDayWidth = 0.16f;
    constexpr float kMonthWidth = (1 - kDayWidth) / 6;
    for (int i = 0; i < 7; ++i) {
        const float left = i == 0 ? 0 : kDayWidth + (i - 1) * kMonthWidth;
        const float right = i == 0 ? kDayWidth : left + kMonthWidth;
        // The name becomes the object's name, not its text: cells start empty, and BuildReport
        // finds those of the day row by that name.
        UiKit::Label(names[i], row, {{left, 0}, {right, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "", 34, color,
                     TextAnchor::MiddleCenter, bold);
    }
}

// Builds the report from the top down: dropdowns at 200 to 310, the two actions at 330 to 430, the
// market name at 450 to 530, then the fixed title row and the scrolling grid. Making one of these
// taller means moving everything below it, kGridTop included.
MonthlyReportDialogController* BuildReport(engine::Transform* parent) {
    GameObject* dialog =
        UiKit::Panel("MonthlyReport", parent, UiKit::kStretch, UiKit::kBackground)->gameObject();
    dialog->SetActive(false);
    UiKit::ReadsAs(dialog, engine::TextViewRole::Screen);
    auto* controller = dialog->AddComponent<MonthlyReportDialogController>();
    engine::Transform* d = dialog->transform();
    controller->BtnBack = DialogHeader(d, "Monthly Report");

    // Across 1080 units the three dropdowns take 24 to 284, 304 to 604 and, measured from the
    // right edge, 628 to 1056.
    controller->DropdownYears = UiKit::Dropdown("DropdownYears", d, Anchored({0, 1}, {24, -200}, {260, 110}));
    controller->DropdownMonths =
        UiKit::Dropdown("DropdownMonths", d, Anchored({0, 1}, {304, -200}, {300, 110}));
    controller->DropdownGames =
        UiKit::Dropdown("DropdownGames", d, Anchored({1, 1}, {-24, -200}, {428, 110}));
    // The grid's two actions side by side: fetch it again, save it for a spreadsheet.
    GameObject* actions = UiKit::Place("Actions", d, Anchored({0.5f, 1}, {0, -330}, {760, 100}));
    // The group places the buttons, so their own x stays 0. Their widths and the gap fill the box
    // exactly: 440 + 40 + 280 = 760; a longer caption needs a wider box as well.
    actions->AddComponent<engine::HorizontalLayoutGroup>(40.0f);
    UiKit::ReadsAs(actions, engine::TextViewRole::Row);
    controller->BtnShowResults =
        UiKit::Button("BtnShowResults", actions->transform(), Anchored({0, 0.5f}, {0, 0}, {440, 100}),
                      "Show Results", UiKit::kAccent);
    controller->BtnExport = UiKit::Button("BtnExport", actions->transform(),
                                          Anchored({0, 0.5f}, {0, 0}, {280, 100}), "Export", UiKit::kMuted);
    controller->TxtMarketName = UiKit::Label("TxtMarketName", d, Anchored({0.5f, 1}, {0, -450}, {1000, 80}),
                                             "", 48, UiKit::kAccent, TextAnchor::MiddleCenter, true);

    // The title row stays put above the days, which scroll.
    static const char* const kHeaderCells[7] = {"TxtDay",   "TxtMOne",  "TxtMTwo", "TxtMThree",
                                                "TxtMFour", "TxtMFive", "TxtMSix"};
    // Placed in the dialog and not in the grid's content, which is what keeps it from scrolling.
    GameObject* header =
        UiKit::Panel("ItemMarketResultHeader", d,
                     {{0, 1}, {1, 1}, {0.5f, 1}, {0, -kGridTop}, {-48, kGridRowHeight}}, UiKit::kPanel, false)
            ->gameObject();
    GridCells(header->transform(), kHeaderCells, UiKit::kAccent, true);
    UiKit::ReadsAs(header, engine::TextViewRole::Row);
    controller->ItemMarketResultHeader = header;

    // The grid starts at 540 + 52 + 2 = 594, just under the title row, and its rows are 2 apart.
    engine::Transform* grid = RowList("Grid", d, UiKit::Between(kGridTop + kGridRowHeight + 2, 10), 2);
    GameObject* row =
        UiKit::Panel("ItemMarketResult", grid, UiKit::TopBand(0, kGridRowHeight), UiKit::kRow, false)
            ->gameObject();
    row->SetActive(false);  // the template: only its copies show
    UiKit::ReadsAs(row, engine::TextViewRole::Row);
    auto* item = row->AddComponent<ItemMarketResult>();
    // The mark is created before the cells because later siblings are drawn over earlier ones;
    // made after them it would cover the figures.
    engine::Transform* r = row->transform();
    // Under the cells: the mark of today's, placed on it when the grid shows today.
    item->TodayMark =
        UiKit::Panel("TodayMark", r, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-16, -8}}, UiKit::kToday, false);
    item->TodayMark->shape = engine::Image::Shape::Rounded;
    item->TodayMark->gameObject()->SetActive(false);
    GridCells(r, kHeaderCells, Color::white(), false);
    // Looks the cells up by the names in kHeaderCells, so a name changed there has to be changed
    // in the lines below too. The cells must already exist, hence the call to GridCells first.
    auto cell = [&](const char* name) { return r->Find(name)->GetComponent<engine::Text>(); };
    item->TxtDay = cell("TxtDay");
    item->TxtMOne = cell("TxtMOne");
    item->TxtMTwo = cell("TxtMTwo");
    item->TxtMThree = cell("TxtMThree");
    item->TxtMFour = cell("TxtMFour");
    item->TxtMFive = cell("TxtMFive");
    item->TxtMSix = cell("TxtMSix");
    controller->ItemMarketResult = item;
    return controller;
}

}  // namespace

// Builds an inactive row with its parts assigned to ItemMarket. From the left come the badge at 20
// to 220, the name at 250 to 640 and the two small lines at 650 to 890; the switch is measured
// from the right edge, so it keeps its margin when the row's width changes.
ItemMarket* LobbySceneBuilder::BuildMarketRow(engine::Transform* parent, bool followCaption) {
    auto* background = UiKit::Panel("ItemMarket", parent, UiKit::TopBand(0, kRowHeight), UiKit::kRow);
    GameObject* row = background->gameObject();
    row->SetActive(false);  // the template: only its copies show
    UiKit::ReadsAs(row, engine::TextViewRole::Row);
    engine::Transform* r = row->transform();

    // Child 0 is the colour badge; today's result sits on it, large, in black or white by the
    // badge's colour as it blinks.
    engine::Image* badge =
        UiKit::Panel("Badge", r, Anchored({0, 0.5f}, {20, 0}, {200, 118}), Color::white(), false);
    badge->shape = engine::Image::Shape::Rounded;
    auto* item = row->AddComponent<ItemMarket>();
    // Placed on exactly the badge's rectangle but as its sibling, not its child. ContrastText is
    // given the badge to know which colour the text has to stand out from.
    item->TxtResultToday = UiKit::Label("TxtResultToday", r, Anchored({0, 0.5f}, {20, 0}, {200, 118}), "-",
                                        80, Color::white(), TextAnchor::MiddleCenter, true);
    item->TxtResultToday->gameObject()->AddComponent<engine::ContrastText>()->SetBackground(badge);
    item->TxtMarketName = UiKit::Label("TxtMarketName", r, Anchored({0, 0.5f}, {250, 0}, {390, 136}), "", 40,
                                       Color::white(), TextAnchor::MiddleLeft, true);
    // The two small lines are 60 high and centred 30 above and 30 below the row's middle, so they
    // meet there without overlapping.
    item->TxtResultPre = UiKit::Label("TxtResultPre", r, Anchored({0, 0.5f}, {650, 30}, {240, 60}), "", 34,
                                      UiKit::kMuted, TextAnchor::MiddleLeft);
    item->TxtTime = UiKit::Label("TxtTime", r, Anchored({0, 0.5f}, {650, -30}, {240, 60}), "", 34,
                                 UiKit::kMuted, TextAnchor::MiddleLeft);
    // On the colour badge's corner, so that it reads with the result it marks.
    engine::Image* newBadge =
        UiKit::Panel("NewBadge", r, Anchored({0, 1}, {8, -4}, {92, 40}), UiKit::kAccent, false);
    newBadge->shape = engine::Image::Shape::Pill;
    GameObject* isNew = newBadge->gameObject();
    UiKit::Label("Text", isNew->transform(), UiKit::kStretch, "NEW", 24, UiKit::kBackground,
                 TextAnchor::MiddleCenter, true);
    UiKit::ReadsAs(isNew, engine::TextViewRole::Badge);
    // Hidden in the template, so a copy shows no mark until it is switched on for that row.
    isNew->SetActive(false);
    item->NewBadge = isNew;

    // The switch: the toggle shows the green track with its knob at the right while it is on,
    // the dark one with its knob at the left while it is off. In the catalogue it says what it does.
    engine::Transform* place =
        UiKit::Place("Switch", r, Anchored({1, 0.5f}, {-24, followCaption ? 18.0f : 0.0f}, {124, 68}))
            ->transform();
    // Draws one state of the switch. knobAt is 0 for the left end and 1 for the right, and the
    // sign of the 8 offset turns the knob inward from that end. A knob of 52 in a track 68 high
    // leaves 8 above and below too, so the margin is even.
    auto track = [&](const char* name, Color colour, Color knobColour, float knobAt) {
        engine::Image* image = UiKit::Panel(name, place, UiKit::kStretch, colour, false);
        image->shape = engine::Image::Shape::Pill;
        engine::Image* knob = UiKit::Panel(
            "Knob", image->transform(), Anchored({knobAt, 0.5f}, {knobAt > 0.5f ? -8.0f : 8.0f, 0}, {52, 52}),
            knobColour, false);
        knob->shape = engine::Image::Shape::Pill;
        return image;
    };
    // The toggle sits on the row, not on the switch, with the row's background as its target
    // graphic. Both tracks fill the same place, so the toggle has to show just one of them at a
    // time.
    auto* toggle = row->AddComponent<engine::Toggle>();
    toggle->targetGraphic = background;
    toggle->offGraphic = track("Off", UiKit::kSwitchOff, UiKit::kSwitchOffKnob, 0);
    toggle->graphic = track("On", UiKit::kSwitchOn, UiKit::kSwitchOnKnob, 1);
    if (followCaption) {
        auto* caption = UiKit::Label("TxtFollow", r, Anchored({1, 0.5f}, {-24, -40}, {124, 36}), "Follow", 26,
                                     UiKit::kMuted, TextAnchor::MiddleCenter);
        // The row's switch already reads as [x] or [ ].
        UiKit::ReadsAs(caption->gameObject(), engine::TextViewRole::Skip);
    }
    return item;
}

// Builds the screens under the given parent and links them. The board is a child of the lobby and
// is hidden with it; the catalogue and the report are the lobby's siblings.
LobbySceneBuilder::Screens LobbySceneBuilder::Build(engine::Transform* parent) {
    engine::BuildScope scope;
    Screens screens;
    GameObject* lobby = UiKit::Panel("Lobby", parent, UiKit::kStretch, UiKit::kBackground)->gameObject();
    UiKit::ReadsAs(lobby, engine::TextViewRole::Screen);
    engine::Transform* l = lobby->transform();

    engine::Transform* header =
        UiKit::Panel("Header", l, UiKit::TopBand(0, kHeaderHeight), UiKit::kPanel)->transform();
    UiKit::ReadsAs(header->gameObject(), engine::TextViewRole::Row);
    UiKit::Label("Title", header, Anchored({0, 1}, {40, -24}, {640, 90}), "Brivane Results", 56,
                 UiKit::kAccent, TextAnchor::MiddleLeft, true);
    auto* clock = UiKit::Label("TxtClock", header, Anchored({0, 0}, {40, 24}, {640, 70}), "", 38,
                               UiKit::kMuted, TextAnchor::MiddleLeft);
    // The view shows what the screen says, and the clock would have it change every second.
    UiKit::ReadsAs(clock->gameObject(), engine::TextViewRole::Skip);
    auto* reportButton = UiKit::Button("BtnMonthlyReport", header, Anchored({1, 0.5f}, {-24, 0}, {330, 120}),
                                       "Monthly\nReport", UiKit::kAccent, 40);

    screens.board = BuildBoard(l);
    // Created after the lobby under the same parent, so that both dialogs are drawn over it,
    // header included.
    screens.catalogue = BuildCatalogue(parent);
    screens.report = BuildReport(parent);
    // The board and the catalogue refer to each other, so neither link can be set inside the
    // function that builds one of them.
    screens.board->AllMarketsDialog = screens.catalogue;
    screens.catalogue->SubscribedMarketsDialog = screens.board;

    screens.lobby = lobby->AddComponent<LobbyController>();
    screens.lobby->TxtClock = clock;
    screens.lobby->BtnMonthlyReport = reportButton;
    screens.lobby->MonthlyReportDialog = screens.report;
    screens.lobby->SubscribedMarketsDialog = screens.board;
    return screens;
}

// Its scope encloses the one in Build, so the scene marker, the canvas and the screens belong to a
// single build.
LobbySceneBuilder::Screens LobbySceneBuilder::BuildScene() {
    engine::BuildScope scope;
    GameObject::Create("LobbySceneManager")->AddComponent<LobbySceneManager>();
    GameObject* canvas = UiKit::Canvas("Canvas");
    return Build(canvas->transform());
}
