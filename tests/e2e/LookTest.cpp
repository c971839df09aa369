// The app's look as the phone's screen paints it, against the service and its demo markets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/image/ColorUtility.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/ApplicationActionDialogManager.h"
#include "tests/e2e/WholeAppFixture.h"

namespace {

using engine::Color;
using engine::Color32;
using wholeapp::WholeAppTest;

// WCAG AA for text.
constexpr float kReadable = 4.5f;

class WholeAppLook : public WholeAppTest {
protected:
    struct Reading {
        std::string text;
        float contrast = 21;
    };

    // How well each label under `root` that shows reads, from the painted frame: the pixels its
    // glyphs cover are those that change when it is hidden; what shows there without it is
    // what it is read against.
    std::vector<Reading> Readings(engine::GameObject* root) {
        std::vector<Reading> readings;
        for (engine::Text* label : root->GetComponentsInChildren<engine::Text>()) {
            if (!label->enabled() || label->text.empty() ||
                engine::CanvasGroup::EffectiveAlpha(label->gameObject()) < 1)
                continue;
            const engine::Rect area = label->rectTransform()->worldRect();
            const int x0 = std::max(0, static_cast<int>(area.xMin()) - 4),
                      y0 = std::max(0, static_cast<int>(area.yMin()) - 4);
            const int x1 = std::min(renderer.frame().width(), static_cast<int>(area.xMax()) + 4);
            const int y1 = std::min(renderer.frame().height(), static_cast<int>(area.yMax()) + 4);
            auto pixels = [&] {
                renderer.Render();
                std::vector<Color32> shown;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) shown.push_back(renderer.frame().PixelAt(x, y));
                return shown;
            };
            const std::vector<Color32> with = pixels();
            label->SetEnabled(false);
            const std::vector<Color32> without = pixels();
            label->SetEnabled(true);
            Reading reading{label->text};
            int glyphs = 0;
            for (size_t i = 0; i < with.size(); ++i) {
                const Color32 a = with[i], b = without[i];
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 24) continue;
                ++glyphs;
                reading.contrast =
                    std::min(reading.contrast, engine::ColorUtility::ContrastRatio(label->color(), Color(b)));
            }
            if (glyphs > 0) readings.push_back(reading);
        }
        renderer.Render();
        return readings;
    }

    void ExpectReadable(engine::GameObject* root, const char* screen) {
        const std::vector<Reading> readings = Readings(root);
        EXPECT_GE(readings.size(), 4u) << screen;
        for (const Reading& r : readings)
            EXPECT_GE(r.contrast, kReadable) << screen << ": \"" << r.text << "\"";
    }

    engine::UIRenderer renderer;  // the phone's 1080 x 2340 screen, painted at each frame's end
};

// Every label on every demo market's badge, blinking or not, and every label of the screens
// around them reads at AA or better: the results and "-" on yellow among them, and the times.
TEST_F(WholeAppLook, EveryLabelOnTheDemoMarketsAndTheScreensReadsAtAA) {
    ReachLobby();
    ExpectReadable(board()->gameObject(), "the empty board");
    // Followed with a result out, two badges blink; the yellow one shows "-".
    for (const char* name : {"Amber\nField", "Lotus\nNoon", "River\nCrown"}) FollowFromCatalogue(name);
    Admin({"declare", "Lotus Noon", "07"});
    Admin({"declare", "River Crown", "12"});
    Click(board()->BtnAddMoreMarket);
    ASSERT_TRUE(Until([&] {
        ItemMarket* row = RowNamed(catalogue()->list, "River\nCrown");
        return !Busy() && row && row->TxtResultToday->text == "12";
    }));
    engine::Engine::AdvanceFrames(1);
    ExpectReadable(catalogue()->gameObject(), "the catalogue");
    engine::Engine::Advance(0.5);  // each blinking badge the other way round
    ExpectReadable(catalogue()->gameObject(), "the catalogue half a second later");

    Click(catalogue()->BtnBack);
    engine::Engine::AdvanceFrames(1);
    ExpectReadable(board()->gameObject(), "the board");

    Click(lobby()->BtnMonthlyReport);
    ASSERT_TRUE(Until([&] { return !Busy() && report()->columnList.size() >= 28; }));
    engine::Engine::AdvanceFrames(1);
    ExpectReadable(report()->gameObject(), "the report");

    ApplicationManager::Instance->ShowActionDialog(
        "Alert", "Cannot connect to destination host", false, false, true, "Ok", [] {}, true, "Retry", [] {});
    engine::Engine::Advance(1);  // slid in
    ExpectReadable(ApplicationManager::Instance->ApplicationActionDialog->gameObject(), "the alert");
}

}  // namespace
