#include "engine/render/UIRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/File.h"
#include "engine/image/ScreenCapture.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/render/Theme.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {
namespace {

constexpr Color32 kBadge{0x2E, 0x7D, 0x32, 0xFF};
constexpr Color32 kWhite{255, 255, 255, 255};
constexpr Color32 kRed{255, 0, 0, 255};

bool Near(Color32 a, Color32 b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && a.a == b.a;
}

::testing::AssertionResult PixelIs(const FrameBuffer& frame, int x, int y, Color32 expected,
                                   int tolerance = 3) {
    Color32 p = frame.PixelAt(x, y);
    if (Near(p, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << int(p.r) << "," << int(p.g) << "," << int(p.b) << ","
           << int(p.a) << ", expected " << int(expected.r) << "," << int(expected.g) << ","
           << int(expected.b);
}

// Pixels inside `area` (screen pixels) that are not `plain`.
int InkIn(const FrameBuffer& frame, Rect area, Color32 plain) {
    int ink = 0;
    for (int y = static_cast<int>(area.yMin()); y < static_cast<int>(area.yMax()); ++y)
        for (int x = static_cast<int>(area.xMin()); x < static_cast<int>(area.xMax()); ++x)
            ink += !Near(frame.PixelAt(x, y), plain, 8);
    return ink;
}

// A 540 x 1170 phone and a canvas laid out for 1080 x 2340, so the scaler halves everything:
// a reference unit is half a screen pixel. On it, one row of the board: a white strip across
// the top with a colour badge (child 0), the market's name and today's result.
class UIRendererTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        DeviceProfile::Reset();
        DeviceProfile::Current().screenWidth = 540;
        DeviceProfile::Current().screenHeight = 1170;
        renderer = std::make_unique<UIRenderer>();
        canvas = MakeCanvas("Canvas", 0);

        row = GameObject::Create("Row", canvas->transform());
        // Reference x 20..1060, 100..300 below the top: screen x 10..530, y 1020..1120.
        RectTransform::Add(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, -100}, {-40, 200});
        row->AddComponent<Image>();
        GameObject* badgeObject = GameObject::Create("Badge", row->transform());
        // Reference x 40..160 of the screen: screen x 20..80, y 1040..1100.
        RectTransform::Add(badgeObject, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {20, 0}, {120, 120});
        badge = badgeObject->AddComponent<Image>();
        badge->SetColor(kBadge);
        name = AddLabel(row, "TxtMarketName", "Kalyan\nDay", {180, 0}, {400, 160}, TextAnchor::MiddleLeft);
        result = AddLabel(row, "TxtResultToday", "123", {640, 0}, {360, 160}, TextAnchor::MiddleRight);
        result->fontSize = 72;
    }
    void TearDown() override {
        renderer.reset();
        Engine::Reset();
        DeviceProfile::Reset();
    }

    GameObject* MakeCanvas(const char* objectName, int sortingOrder) {
        GameObject* object = GameObject::Create(objectName);
        object->AddComponent<RectTransform>();
        object->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        auto* scaler = object->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1080, 2340};
        return object;
    }
    // A label anchored at the left middle of `parent`.
    Text* AddLabel(GameObject* parent, const char* objectName, const char* text, Vector2 position,
                   Vector2 size, TextAnchor alignment) {
        GameObject* object = GameObject::Create(objectName, parent->transform());
        RectTransform::Add(object, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, position, size);
        auto* label = object->AddComponent<Text>(text);
        label->fontSize = 48;
        label->SetColor(Color::black());
        label->alignment = alignment;
        return label;
    }
    // A plain image covering `area` of the canvas, in reference units from its lower-left.
    Image* AddPanel(GameObject* parent, const char* objectName, Rect area, Color color) {
        GameObject* object = GameObject::Create(objectName, parent->transform());
        RectTransform::Add(object, {0, 0}, {0, 0}, {0, 0}, {area.x, area.y}, {area.width, area.height});
        auto* image = object->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }
    const FrameBuffer& Draw() {
        renderer->Render();
        return renderer->frame();
    }
    static Rect ScreenRect(const Graphic* graphic) { return graphic->rectTransform()->worldRect(); }

    std::unique_ptr<UIRenderer> renderer;
    GameObject* canvas = nullptr;
    GameObject* row = nullptr;
    Image* badge = nullptr;
    Text* name = nullptr;
    Text* result = nullptr;
};

TEST_F(UIRendererTest, TheFrameHasTheScreensSizeAndTheBackgroundWhereNothingIsDrawn) {
    const FrameBuffer& frame = Draw();
    EXPECT_EQ(frame.width(), 540);
    EXPECT_EQ(frame.height(), 1170);
    EXPECT_TRUE(PixelIs(frame, 270, 500, Color32(Theme::background)));
}

TEST_F(UIRendererTest, ABoardRowShowsItsBadgeColourAndItsLabelsWhereTheScaledLayoutPutsThem) {
    const FrameBuffer& frame = Draw();
    EXPECT_TRUE(PixelIs(frame, 50, 1070, kBadge));  // inside the badge
    EXPECT_TRUE(PixelIs(frame, 21, 1041, kBadge));
    EXPECT_TRUE(PixelIs(frame, 85, 1070, kWhite));                      // the row, right of the badge
    EXPECT_TRUE(PixelIs(frame, 15, 1010, Color32(Theme::background)));  // below the row
    EXPECT_GT(InkIn(frame, ScreenRect(name), kWhite), 100);
    EXPECT_GT(InkIn(frame, ScreenRect(result), kWhite), 100);
    // Text ink is the label's colour.
    bool black = false;
    Rect area = ScreenRect(result);
    for (int x = static_cast<int>(area.xMin()); x < area.xMax() && !black; ++x)
        for (int y = static_cast<int>(area.yMin()); y < area.yMax() && !black; ++y)
            black = Near(frame.PixelAt(x, y), {0, 0, 0, 255}, 10);
    EXPECT_TRUE(black);
}

TEST_F(UIRendererTest, ABlinkingBadgeDrawsNothingAtAlphaZeroAndThenRed) {
    badge->SetColor(Color(1, 1, 1, 0));
    EXPECT_TRUE(PixelIs(Draw(), 50, 1070, kWhite));
    badge->SetColor(Color::red());
    EXPECT_TRUE(PixelIs(Draw(), 50, 1070, kRed));
}

TEST_F(UIRendererTest, AnInactiveDialogDrawsNothingAndAnActiveOneCoversTheBoard) {
    std::vector<uint32_t> before(Draw().data(), Draw().data() + 540 * 1170);
    GameObject* dialog = GameObject::Create("Dialog", canvas->transform());
    RectTransform::Add(dialog, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    dialog->AddComponent<Image>()->SetColor(Color::blue());
    AddLabel(dialog, "TxtTitle", "Alert", {100, 0}, {600, 100}, TextAnchor::MiddleLeft);
    dialog->SetActive(false);
    const FrameBuffer& hidden = Draw();
    EXPECT_EQ(std::vector<uint32_t>(hidden.data(), hidden.data() + 540 * 1170), before);
    dialog->SetActive(true);
    EXPECT_TRUE(PixelIs(Draw(), 50, 1070, {0, 0, 255, 255}));
}

TEST_F(UIRendererTest, CanvasesDrawBySortingOrderAndSiblingsInTreeOrder) {
    GameObject* overlay = MakeCanvas("Overlay", 5);
    AddPanel(overlay, "Top", {0, 0, 200, 200}, Color::red());
    GameObject* under = MakeCanvas("Under", -1);  // made later, drawn first
    AddPanel(under, "Bottom", {0, 0, 400, 400}, Color::blue());
    AddPanel(canvas, "Earlier", {600, 0, 200, 200}, Color::green());
    AddPanel(canvas, "Later", {700, 0, 200, 200}, Color::red());
    const FrameBuffer& frame = Draw();
    EXPECT_TRUE(PixelIs(frame, 50, 50, kRed));                // overlay over everything
    EXPECT_TRUE(PixelIs(frame, 150, 150, {0, 0, 255, 255}));  // the lowest canvas
    EXPECT_TRUE(PixelIs(frame, 320, 50, {0, 255, 0, 255}));   // reference 640
    EXPECT_TRUE(PixelIs(frame, 380, 50, kRed));               // reference 760: both, the later on top
}

TEST_F(UIRendererTest, ACanvasGroupFadesEverythingUnderIt) {
    auto* group = row->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    Color32 bg(Theme::background);
    // Each graphic fades on its own: the badge at half over the row at half over the background.
    Color32 rowHalf{static_cast<uint8_t>((bg.r + 255) / 2), static_cast<uint8_t>((bg.g + 255) / 2),
                    static_cast<uint8_t>((bg.b + 255) / 2), 255};
    Color32 badgeOverRow{static_cast<uint8_t>((rowHalf.r + kBadge.r) / 2),
                         static_cast<uint8_t>((rowHalf.g + kBadge.g) / 2),
                         static_cast<uint8_t>((rowHalf.b + kBadge.b) / 2), 255};
    const FrameBuffer& frame = Draw();
    EXPECT_TRUE(PixelIs(frame, 85, 1070, rowHalf));
    EXPECT_TRUE(PixelIs(frame, 50, 1070, badgeOverRow));
    group->alpha = 0;
    EXPECT_TRUE(PixelIs(Draw(), 50, 1070, bg));
}

TEST_F(UIRendererTest, AToggleShowsItsCheckMarkOnlyWhileOn) {
    auto* toggle = row->AddComponent<Toggle>();
    GameObject* mark = GameObject::Create("Checkmark", row->transform());
    RectTransform::Add(mark, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {40, 40});  // screen x 510..530
    auto* check = mark->AddComponent<Image>();
    check->SetColor(Color::red());
    toggle->graphic = check;
    EXPECT_TRUE(PixelIs(Draw(), 520, 1070, kRed));
    toggle->SetIsOn(false);
    EXPECT_TRUE(PixelIs(Draw(), 520, 1070, kWhite));
}

// A switch shows either state as a whole: the on track with its knob, or the off one with its.
TEST_F(UIRendererTest, ASwitchShowsItsOnPartsWhileOnAndItsOffPartsWhileOff) {
    auto* toggle = row->AddComponent<Toggle>();
    // Screen x 450..530, y 1050..1090 each; the knobs at either end.
    Image* on = AddPanel(row, "On", {880, 40, 160, 80}, Color::green());
    AddPanel(on->gameObject(), "Knob", {100, 10, 60, 60}, Color::white());
    Image* off = AddPanel(row, "Off", {880, 40, 160, 80}, Color::black());
    AddPanel(off->gameObject(), "Knob", {0, 10, 60, 60}, Color::red());
    toggle->graphic = on;
    toggle->offGraphic = off;
    const FrameBuffer& lit = Draw();
    EXPECT_TRUE(PixelIs(lit, 520, 1070, kWhite));                   // the on knob, at the right
    EXPECT_TRUE(PixelIs(lit, 460, 1070, Color32(Color::green())));  // the green track, not the red knob
    toggle->SetIsOn(false);
    const FrameBuffer& dark = Draw();
    EXPECT_TRUE(PixelIs(dark, 460, 1070, kRed));                     // the off knob, at the left
    EXPECT_TRUE(PixelIs(dark, 520, 1070, Color32(Color::black())));  // on the black track
}

TEST_F(UIRendererTest, ImagesTakeTheirShapeRoundedOrAsAPill) {
    // Screen 0..200 x 0..50 each, side by side.
    Image* rectangle = AddPanel(canvas, "Rectangle", {0, 0, 400, 100}, Color::red());
    Image* pill = AddPanel(canvas, "Pill", {500, 0, 400, 100}, Color::red());
    pill->shape = Image::Shape::Pill;
    const FrameBuffer& frame = Draw();
    EXPECT_TRUE(PixelIs(frame, 1, 1, kRed));
    EXPECT_TRUE(PixelIs(frame, 252, 2, Color32(Theme::background)));  // the pill's round end
    EXPECT_TRUE(PixelIs(frame, 275, 25, kRed));
    // A button's own image is rounded, unless it says otherwise.
    rectangle->gameObject()->AddComponent<Button>();
    EXPECT_TRUE(PixelIs(Draw(), 1, 1, Color32(Theme::background)));
    rectangle->shape = Image::Shape::Rectangle;
    EXPECT_TRUE(PixelIs(Draw(), 1, 1, kRed));
}

TEST_F(UIRendererTest, TheWidgetWithTheKeyboardsFocusIsRingedJustOutsideItsEdge) {
    Image* image =
        AddPanel(canvas, "BtnShare", {100, 200, 400, 200}, Color::red());  // screen 50..250 x 100..200
    auto* button = image->gameObject()->AddComponent<Button>();
    button->targetGraphic = image;
    const Color32 bg(Theme::background);
    EXPECT_TRUE(PixelIs(Draw(), 150, 206, bg));
    KeyboardFocus::Set(button);
    const FrameBuffer& ringed = Draw();
    EXPECT_TRUE(PixelIs(ringed, 150, 206, Color32(Theme::focusOutline), 12));  // 4 out, 4 wide
    EXPECT_TRUE(PixelIs(ringed, 150, 202, bg));                                // the gap
    EXPECT_TRUE(PixelIs(ringed, 150, 150, kRed));
    KeyboardFocus::Clear();
    EXPECT_TRUE(PixelIs(Draw(), 150, 206, bg));
}

TEST_F(UIRendererTest, APlainButtonIsARoundedRectangleInItsColourTintedWhileItDoesNotReact) {
    Image* image = AddPanel(canvas, "BtnShare", {0, 0, 400, 200}, Color::red());  // screen 0..200 x 0..100
    auto* button = image->gameObject()->AddComponent<Button>();
    const FrameBuffer& frame = Draw();
    EXPECT_TRUE(PixelIs(frame, 100, 50, kRed));
    EXPECT_TRUE(PixelIs(frame, 1, 1, Color32(Theme::background)));  // a rounded corner
    button->interactable = false;
    Color32 bg(Theme::background);
    auto half = [](uint8_t under, float over) {
        return static_cast<uint8_t>(std::lround((under + over * 255) / 2));
    };
    EXPECT_TRUE(PixelIs(Draw(), 100, 50, {half(bg.r, 0.78f), half(bg.g, 0), half(bg.b, 0), 255}));
}

TEST_F(UIRendererTest, SpritesDrawTheirTextureWithRowZeroAtTheBottom) {
    auto texture = std::make_shared<Texture2D>(2, 2);
    texture->SetPixel(0, 0, Color::red());
    texture->SetPixel(1, 0, Color::green());
    texture->SetPixel(0, 1, Color::blue());
    texture->SetPixel(1, 1, Color::white());
    texture->Apply();
    // Sampling blends neighbouring texels near the middle; near the corners each shows pure.
    Image* image = AddPanel(canvas, "Icon", {0, 0, 400, 400}, Color::white());  // screen 0..200
    image->sprite = Sprite::Create(texture, {0, 0, 2, 2}, {0.5f, 0.5f});
    const FrameBuffer& frame = Draw();
    EXPECT_TRUE(PixelIs(frame, 20, 20, kRed, 6));
    EXPECT_TRUE(PixelIs(frame, 180, 20, {0, 255, 0, 255}, 6));
    EXPECT_TRUE(PixelIs(frame, 20, 180, {0, 0, 255, 255}, 6));
    EXPECT_TRUE(PixelIs(frame, 180, 180, kWhite, 6));
    // A tint multiplies; a changed texture shows once it is applied again.
    image->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_TRUE(PixelIs(Draw(), 180, 180, {128, 128, 128, 255}, 6));
    texture->SetPixel(1, 1, Color::black());
    texture->Apply();
    EXPECT_TRUE(PixelIs(Draw(), 180, 180, {0, 0, 0, 255}, 6));
}

TEST_F(UIRendererTest, FilledImagesShowTheirFillAmountByMethodAndOrigin) {
    struct Case {
        Image::FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        Vector2 filled, empty;  // fractions of the image, y up
    };
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, true, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {Image::FillMethod::Horizontal, 1, true, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
        {Image::FillMethod::Vertical, 0, true, 0.5f, {0.5f, 0.25f}, {0.5f, 0.75f}},
        {Image::FillMethod::Vertical, 1, true, 0.5f, {0.5f, 0.75f}, {0.5f, 0.25f}},
        // From the bottom, a quarter turn clockwise covers the lower-left quarter.
        {Image::FillMethod::Radial360, 0, true, 0.25f, {0.25f, 0.25f}, {0.75f, 0.25f}},
        {Image::FillMethod::Radial360, 0, false, 0.25f, {0.75f, 0.25f}, {0.25f, 0.25f}},
        {Image::FillMethod::Radial360, 2, true, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
        // From the bottom edge, clockwise starts at the left.
        {Image::FillMethod::Radial180, 0, true, 0.5f, {0.2f, 0.6f}, {0.8f, 0.6f}},
        // From the lower-left corner, clockwise starts upwards.
        {Image::FillMethod::Radial90, 0, true, 0.5f, {0.2f, 0.8f}, {0.8f, 0.2f}},
        {Image::FillMethod::Radial90, 0, false, 0.5f, {0.8f, 0.2f}, {0.2f, 0.8f}},
    };
    Image* image = AddPanel(canvas, "Fill", {0, 0, 400, 400}, Color::red());  // screen 0..200
    image->type = Image::Type::Filled;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "method " << int(c.method) << " origin " << c.origin << " clockwise " << c.clockwise);
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->SetFillAmount(c.amount);
        const FrameBuffer& frame = Draw();
        EXPECT_TRUE(PixelIs(frame, int(c.filled.x * 200), int(c.filled.y * 200), kRed));
        EXPECT_TRUE(PixelIs(frame, int(c.empty.x * 200), int(c.empty.y * 200), Color32(Theme::background)));
    }
    image->SetFillAmount(0);
    EXPECT_TRUE(PixelIs(Draw(), 100, 100, Color32(Theme::background)));
}

TEST_F(UIRendererTest, RotationAndScaleOfTheRectangleApply) {
    Image* bar = AddPanel(canvas, "Bar", {400, 400, 400, 40}, Color::red());  // centre at reference 600, 420
    auto* rect = bar->rectTransform();
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition({600, 420});
    rect->SetLocalEulerAngles({0, 0, 90});  // now upright: screen x 290..310, y 110..310
    const FrameBuffer& upright = Draw();
    EXPECT_TRUE(PixelIs(upright, 300, 290, kRed));
    EXPECT_TRUE(PixelIs(upright, 380, 210, Color32(Theme::background)));
    rect->SetLocalScale({0, 0, 1});  // a pop tween's first frame: nothing to draw
    EXPECT_TRUE(PixelIs(Draw(), 300, 210, Color32(Theme::background)));
}

TEST_F(UIRendererTest, LabelsAlignAndWrapInsideTheirRectangle) {
    struct Case {
        TextAnchor alignment;
        Vector2 inkQuarter;  // the quarter of the rectangle (0 or 1 on each axis, y up) with the ink
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, {0, 1}},
        {TextAnchor::UpperRight, {1, 1}},
        {TextAnchor::LowerLeft, {0, 0}},
        {TextAnchor::LowerRight, {1, 0}},
    };
    GameObject* panel = AddPanel(canvas, "Panel", {0, 0, 800, 800}, Color::white())->gameObject();
    Text* label = AddLabel(panel, "Label", "ab", {0, 0}, {800, 800}, TextAnchor::UpperLeft);
    label->rectTransform()->SetAnchoredPosition({0, 0});
    label->rectTransform()->SetAnchorMin({0, 0});
    label->rectTransform()->SetAnchorMax({1, 1});
    label->rectTransform()->SetSizeDelta({0, 0});  // screen 0..400
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        label->alignment = c.alignment;
        const FrameBuffer& frame = Draw();
        for (int qx = 0; qx < 2; ++qx)
            for (int qy = 0; qy < 2; ++qy) {
                int ink = InkIn(frame, {qx * 200.0f, qy * 200.0f, 200, 200}, kWhite);
                if (qx == c.inkQuarter.x && qy == c.inkQuarter.y) {
                    EXPECT_GT(ink, 20);
                } else {
                    EXPECT_EQ(ink, 0) << "quarter " << qx << "," << qy;
                }
            }
    }
    // A long text wraps at the rectangle's width instead of running past it.
    label->alignment = TextAnchor::UpperLeft;
    label->rectTransform()->SetAnchorMax({0.5f, 1});  // screen x 0..200
    label->text = "Please check your internet connection and try again later";
    const FrameBuffer& frame = Draw();
    EXPECT_EQ(InkIn(frame, {202, 0, 198, 400}, kWhite), 0);
    EXPECT_GT(InkIn(frame, {0, 340, 200, 60}, kWhite), 20);  // first line
    EXPECT_GT(InkIn(frame, {0, 250, 200, 60}, kWhite), 20);  // and a later one
}

TEST_F(UIRendererTest, RichTextColoursAndBadBytesDrawWithoutFailing) {
    result->text = "<color=#FF0000>12</color><b>3</b> <size=20>x</size> <unknown> \xff\xfe";
    const FrameBuffer& frame = Draw();
    bool red = false;
    Rect area = ScreenRect(result);
    for (int x = static_cast<int>(area.xMin()); x < area.xMax() && !red; ++x)
        for (int y = static_cast<int>(area.yMin()); y < area.yMax() && !red; ++y)
            red = Near(frame.PixelAt(x, y), kRed, 40);
    EXPECT_TRUE(red);
    result->text = "a\x01<b";  // not markup Pango accepts: drawn as plain text
    EXPECT_GT(InkIn(Draw(), ScreenRect(result), kWhite), 10);
}

TEST_F(UIRendererTest, AnOpenDropdownDrawsItsOptionsOnTopAndAClickOnOneSelectsIt) {
    // The dropdown sits in the row; a red panel made after it lies where its list opens.
    GameObject* object = GameObject::Create("DropdownYears", canvas->transform());
    RectTransform::Add(object, {0, 0}, {0, 0}, {0, 0}, {100, 1600},
                       {400, 100});  // screen x 50..250, y 800..850
    object->AddComponent<Image>();
    auto* dropdown = object->AddComponent<Dropdown>();
    GameObject* caption = GameObject::Create("Label", object->transform());
    RectTransform::Add(caption, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, 0});
    dropdown->captionText = caption->AddComponent<Text>();
    dropdown->captionText->fontSize = 40;
    dropdown->captionText->SetColor(Color::black());
    dropdown->AddOptions(std::vector<std::string>{"2024", "2023", "2022"});
    AddPanel(canvas, "Below", {100, 1200, 400, 400}, Color::red());  // screen y 600..800

    const FrameBuffer& closed = Draw();
    EXPECT_GT(InkIn(closed, ScreenRect(dropdown->captionText.Get()), kWhite), 20);
    EXPECT_TRUE(PixelIs(closed, 150, 725, kRed));

    dropdown->Show();
    // Rows of 50 screen pixels below the dropdown: y 750..800, 700..750, 650..700.
    const FrameBuffer& open = Draw();
    Rect secondRow{50, 700, 200, 50};
    EXPECT_GT(InkIn(open, secondRow, kWhite), 20);      // its label
    EXPECT_EQ(InkIn(open, secondRow, kRed), 200 * 50);  // and no red pixel in it

    EventSystem::Click(Vector2{150, 725});
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(dropdown->captionText->text, "2023");
    dropdown->Show();
    // The open list is framed and casts a shadow on what it covers, below its bottom edge.
    const FrameBuffer& framed = Draw();
    EXPECT_TRUE(PixelIs(framed, 150, 649, Color32(Theme::listOutline), 40));
    const Color32 shadowed = framed.PixelAt(150, 640);
    EXPECT_LT(shadowed.r, 230);
    EXPECT_GT(shadowed.r, shadowed.g + 40);  // darkened red, not the list
    EventSystem::Click(Vector2{150, 725});
    Engine::Tick(1.0 / 60);  // the list goes at the end of the frame (and the hook draws)
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_TRUE(PixelIs(renderer->frame(), 150, 725, kRed));
}

TEST_F(UIRendererTest, TheOpenListsLabelsDrawInTheCaptionsColourOnTheItemColour) {
    GameObject* object = GameObject::Create("DropdownGames", canvas->transform());
    RectTransform::Add(object, {0, 0}, {0, 0}, {0, 0}, {100, 1600},
                       {400, 100});  // screen x 50..250, y 800..850
    object->AddComponent<Image>();
    auto* dropdown = object->AddComponent<Dropdown>();
    GameObject* caption = GameObject::Create("Label", object->transform());
    RectTransform::Add(caption, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    dropdown->captionText = caption->AddComponent<Text>();
    dropdown->captionText->fontSize = 60;
    dropdown->captionText->fontStyle = FontStyle::Bold;
    dropdown->captionText->SetColor(Color::white());
    dropdown->listColor = Color::black();
    dropdown->itemColor = Color::black();
    dropdown->AddOptions(std::vector<std::string>{"Silver Bay", "Harbor Day"});
    dropdown->Show();

    const FrameBuffer& frame = Draw();
    const Rect secondRow{50, 700, 200, 50};
    int white = 0;
    for (int y = 700; y < 750; ++y)
        for (int x = 50; x < 250; ++x) white += Near(frame.PixelAt(x, y), kWhite, 10);
    EXPECT_GT(white, 20);                                 // the label, in the caption's white
    EXPECT_GT(InkIn(frame, secondRow, kWhite), 50 * 50);  // on the black row
}

TEST_F(UIRendererTest, AMaskClipsWhatIsUnderItToItsRectangle) {
    // A viewport at reference 100..500 x 400..800 (screen 50..250 x 200..400); in it a red
    // panel reaching out of it on every side and a label wholly below it.
    GameObject* viewport = GameObject::Create("Viewport", canvas->transform());
    RectTransform::Add(viewport, {0, 0}, {0, 0}, {0, 0}, {100, 400}, {400, 400});
    viewport->AddComponent<RectMask2D>();
    AddPanel(viewport, "Panel", {-100, -100, 600, 600}, Color::red());
    GameObject* below = GameObject::Create("Below", viewport->transform());
    RectTransform::Add(below, {0, 0}, {0, 0}, {0, 0}, {0, -300}, {400, 200});  // screen 50..250 x 50..150
    auto* label = below->AddComponent<Text>("Lotus Noon");
    label->fontSize = 60;

    const FrameBuffer& frame = Draw();
    EXPECT_TRUE(PixelIs(frame, 60, 210, kRed));
    EXPECT_TRUE(PixelIs(frame, 240, 390, kRed));
    const Color32 background(Theme::background);
    for (Vector2 outside : {Vector2{45, 300}, Vector2{255, 300}, Vector2{150, 195}, Vector2{150, 405}})
        EXPECT_TRUE(PixelIs(frame, static_cast<int>(outside.x), static_cast<int>(outside.y), background));
    EXPECT_EQ(InkIn(frame, {50, 50, 200, 100}, background), 0);

    viewport->GetComponent<RectMask2D>()->SetEnabled(false);
    const FrameBuffer& unclipped = Draw();
    EXPECT_TRUE(PixelIs(unclipped, 45, 300, kRed));
    EXPECT_GT(InkIn(unclipped, {50, 50, 200, 100}, background), 20);
}

TEST_F(UIRendererTest, AnUnchangedUIIsNotPaintedAgainAndAnyChangeIsPainted) {
    Draw();
    const uint64_t first = renderer->paintedFrames();
    Draw();
    EXPECT_EQ(renderer->paintedFrames(), first);
    // A move, a colour, a text: each is painted.
    badge->rectTransform()->SetAnchoredPosition({30, 0});
    Draw();
    EXPECT_EQ(renderer->paintedFrames(), first + 1);
    EXPECT_TRUE(PixelIs(renderer->frame(), 82, 1070, kBadge));  // the badge moved right
    badge->SetColor(Color::red());
    Draw();
    EXPECT_TRUE(PixelIs(renderer->frame(), 82, 1070, kRed));
    name->text = "Kalyan";
    Draw();
    EXPECT_EQ(renderer->paintedFrames(), first + 3);
}

TEST_F(UIRendererTest, AChangedLabelRepaintsARegionCoveringItAndNotTheWholeFrame) {
    Draw();
    std::vector<uint32_t> before(renderer->frame().data(), renderer->frame().data() + 540 * 1170);
    name->text = "Kalyan Night";
    const FrameBuffer& frame = Draw();

    const auto& damage = renderer->lastDamage();
    ASSERT_FALSE(damage.empty());
    Rect covered = damage.front();
    float area = 0;
    for (const Rect& r : damage) {
        covered = {std::min(covered.x, r.x), std::min(covered.y, r.y),
                   std::max(covered.xMax(), r.xMax()) - std::min(covered.x, r.x),
                   std::max(covered.yMax(), r.yMax()) - std::min(covered.y, r.y)};
        area += r.width * r.height;
    }
    const Rect label = ScreenRect(name);
    EXPECT_LE(covered.xMin(), label.xMin());
    EXPECT_LE(covered.yMin(), label.yMin());
    EXPECT_GE(covered.xMax(), label.xMax());
    EXPECT_GE(covered.yMax(), label.yMax());
    EXPECT_LT(area, 0.1f * 540 * 1170);
    // The badge beside it was not drawn again, and nothing outside the damage changed.
    EXPECT_LT(renderer->lastPaintedGraphics(), 3u);
    for (int y = 0; y < 1170; ++y)
        for (int x = 0; x < 540; ++x) {
            const bool inside = std::any_of(damage.begin(), damage.end(), [&](const Rect& r) {
                return r.Contains({x + 0.5f, y + 0.5f});
            });
            if (!inside) {
                ASSERT_EQ(frame.data()[(1169 - y) * 540 + x], before[(1169 - y) * 540 + x]) << x << "," << y;
            }
        }
    // And what was painted is what a whole new frame shows.
    std::vector<uint32_t> partial(frame.data(), frame.data() + 540 * 1170);
    UIRenderer fresh;
    fresh.Render();
    EXPECT_TRUE(std::equal(partial.begin(), partial.end(), fresh.frame().data()));
}

TEST_F(UIRendererTest, RowsScrolledOutOfViewAreNotPainted) {
    // A list of 40 rows of 100 reference units in a viewport 500 high (screen 250): five show.
    GameObject* list = GameObject::Create("List", canvas->transform());
    RectTransform::Add(list, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 500});
    list->AddComponent<RectMask2D>();
    GameObject* content = GameObject::Create("Content", list->transform());
    RectTransform::Add(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 4000});
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->viewport = list->GetComponent<RectTransform>();
    scroll->content = content->GetComponent<RectTransform>();
    std::vector<Text*> labels;
    for (int i = 0; i < 40; ++i) {
        GameObject* item = GameObject::Create("Item", content->transform());
        RectTransform::Add(item, {0, 1}, {1, 1}, {0.5f, 1}, {0, -100.0f * i}, {0, 100});
        item->AddComponent<Image>()->SetColor(i % 2 ? Color::blue() : Color::green());
        labels.push_back(AddLabel(item, "Label", ("Row " + std::to_string(i)).c_str(), {20, 0}, {400, 80},
                                  TextAnchor::MiddleLeft));
    }
    // The board row (four graphics) and the five rows in view (two each) are laid out and painted.
    Draw();
    EXPECT_EQ(renderer->laidOutGraphics(), 4u + 5 * 2);
    EXPECT_EQ(renderer->lastPaintedGraphics(), 4u + 5 * 2);
    EXPECT_GT(InkIn(renderer->frame(), ScreenRect(labels[0]), {0, 255, 0, 255}), 20);

    // A change to a row out of view paints nothing; scrolled into view, it is painted.
    labels[30]->text = "Row thirty";
    const uint64_t painted = renderer->paintedFrames();
    Draw();
    EXPECT_EQ(renderer->paintedFrames(), painted);
    content->GetComponent<RectTransform>()->SetAnchoredPosition({0, 3000});
    Draw();
    EXPECT_EQ(renderer->laidOutGraphics(), 4u + 5 * 2);
    EXPECT_GT(InkIn(renderer->frame(), ScreenRect(labels[30]), {0, 255, 0, 255}), 20);
}

TEST_F(UIRendererTest, EachFrameIsDrawnAtItsEndWhileTheRendererExists) {
    Engine::Tick(1.0 / 60);
    EXPECT_TRUE(PixelIs(renderer->frame(), 50, 1070, kBadge));
    badge->SetColor(Color::red());
    Engine::Tick(1.0 / 60);
    EXPECT_TRUE(PixelIs(renderer->frame(), 50, 1070, kRed));
    // Screen captures see the last frame, at the screen's size.
    auto shot = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_EQ(shot->width(), 540);
    ASSERT_EQ(shot->height(), 1170);
    EXPECT_EQ(Color32(shot->GetPixel(50, 1070)), kRed);
    renderer.reset();
    EXPECT_EQ(Color32(ScreenCapture::CaptureScreenshotAsTexture()->GetPixel(50, 1070)),
              Color32(0, 0, 0, 255));
}

TEST_F(UIRendererTest, SaveScreenshotWritesThePngOfTheFrame) {
    auto path =
        (std::filesystem::temp_directory_path() /
         ("render-shot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png"))
            .string();
    auto saved = renderer->SaveScreenshot(path);
    ASSERT_TRUE(saved) << saved.Error();  // draws the first frame itself
    auto bytes = File::ReadAllBytes(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(bytes);
    Texture2D loaded(1, 1);
    ASSERT_TRUE(loaded.LoadImage(*bytes));
    EXPECT_EQ(loaded.width(), 540);
    EXPECT_EQ(loaded.height(), 1170);
    EXPECT_TRUE(Near(Color32(loaded.GetPixel(50, 1070)), kBadge));
    auto refused = renderer->SaveScreenshot("/nonexistent-folder/shot.png");
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.Error().empty());
}

}  // namespace
}  // namespace engine
