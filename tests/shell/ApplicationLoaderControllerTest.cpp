/*
 * Checks the loading overlay: its look in the start-up scene and in later ones, and the coroutine
 * that animates the dots behind the message. The overlay comes from ApplicationManagerBuilder
 * after the Splash scene is loaded, and the tests move engine time on to watch the dots change.
 * CAnimateDots is the handle by which they tell whether the routine is running.
 */
#include "shell/ApplicationLoaderController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

class ApplicationLoaderControllerTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The scenes are registered with empty builders; the tests need them just to change which
        // scene is current.
        for (const char* name : {"Splash", "Lobby"}) engine::SceneManager::RegisterScene(name, [] {});
        LoadScene("Splash");
        loader = ApplicationManagerBuilder::Build()->ApplicationLoader;
    }
    static void LoadScene(const std::string& name) {
        engine::SceneManager::LoadScene(name);
        engine::Engine::AdvanceFrames(1);
    }
    bool DotsShown() const { return loader->TxtDots->gameObject()->activeSelf(); }
    bool LogoShown() const { return loader->ImgLogo->gameObject()->activeSelf(); }

    // The dots seen every 0.1 s for `seconds`, each look halfway between two steps.
    std::vector<std::string> DotsOver(double seconds) {
        std::vector<std::string> seen;
        engine::Engine::Advance(0.05);
        // The margin of 1e-9 absorbs the rounding error of adding 0.1 again and again, which could
        // otherwise give one look too many. For 1.2 s there are 12 looks, at 0.05, 0.15 and so on
        // up to 1.15 s.
        for (double t = 0; t < seconds - 1e-9; t += 0.1) {
            seen.push_back(loader->TxtDots->text);
            engine::Engine::Advance(0.1);
        }
        return seen;
    }

    ApplicationLoaderController* loader = nullptr;
};

TEST_F(ApplicationLoaderControllerTest, KeepsTheLogoAndTheOpaqueBackgroundOnlyInTheStartUpScene) {
    loader->InitDialog("Loading");
    EXPECT_TRUE(loader->gameObject()->activeSelf());
    EXPECT_TRUE(LogoShown());
    EXPECT_TRUE(loader->ImgBackground->gameObject()->activeSelf());
    loader->HideDialog();
    LoadScene("Lobby");
    // The same loader is used after the scene change, so the overlay has to outlive the scene it
    // was built in.
    loader->InitDialog("Loading");
    EXPECT_FALSE(LogoShown());
    // The screen under it stays in sight, dimmed.
    EXPECT_FALSE(loader->ImgBackground->gameObject()->activeSelf());
    const auto* dim = loader->transform()->Find("Dim")->GetComponent<engine::Image>();
    EXPECT_GT(dim->color().a, 0);
    EXPECT_LT(dim->color().a, 1);
    EXPECT_EQ(loader->TxtLoader->text, "Loading");
}

TEST_F(ApplicationLoaderControllerTest, TheDotsCycleEveryThreeTenthsOfASecond) {
    loader->InitDialog("Loading");
    EXPECT_TRUE(DotsShown());
    // The looks at 0.05, 0.15 and 0.25 s fall in the first step, and those from 0.95 s on show the
    // cycle back at one dot.
    EXPECT_EQ(DotsOver(1.2), (std::vector<std::string>{".", ".", ".", "..", "..", "..", "...", "...", "...",
                                                       ".", ".", "."}));
}

TEST_F(ApplicationLoaderControllerTest, AnEmptyOrBlankMessageShowsNoDots) {
    // Spaces alone count as no message: the overlay still shows, but no dot routine runs.
    for (const char* message : {"", "   "}) {
        loader->InitDialog(message);
        EXPECT_TRUE(loader->gameObject()->activeSelf());
        EXPECT_FALSE(DotsShown()) << '"' << message << '"';
        EXPECT_FALSE(loader->CAnimateDots.IsRunning());
    }
}

TEST_F(ApplicationLoaderControllerTest, ASecondMessageLeavesOneDotRoutine) {
    loader->InitDialog("Loading");
    // Half a step, so that a first routine left running would be out of step with the second.
    engine::Engine::Advance(0.15);
    // A copy of the handle, because the second InitDialog replaces the one in CAnimateDots.
    const engine::Coroutine first = loader->CAnimateDots;
    loader->InitDialog("Connecting");
    EXPECT_FALSE(first.IsRunning());
    EXPECT_TRUE(loader->CAnimateDots.IsRunning());
    // One routine changes the dots every 0.3 s; two out of step would change them every 0.15 s.
    EXPECT_EQ(DotsOver(0.6), (std::vector<std::string>{".", ".", ".", "..", "..", ".."}));
}

TEST_F(ApplicationLoaderControllerTest, HidingStopsTheDotsAndDeactivatesTheLoader) {
    loader->InitDialog("Loading");
    loader->HideDialog();
    EXPECT_FALSE(loader->gameObject()->activeSelf());
    EXPECT_FALSE(loader->CAnimateDots.IsRunning());
    // Hiding a loader that is already hidden changes nothing.
    loader->HideDialog();
    EXPECT_FALSE(loader->gameObject()->activeSelf());
}

}  // namespace
