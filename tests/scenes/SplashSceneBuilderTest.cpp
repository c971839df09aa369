#include "scenes/SplashSceneBuilder.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "scenes/UiKit.h"
#include "shell/ApplicationLoaderController.h"
#include "shell/ApplicationManager.h"
#include "startup/SplashController.h"

namespace {

// The start-up screen shows its logo, and the loader over it shows its own: in one place, so
// that nothing moves when the loader goes.
TEST(SplashSceneBuilderTest, TheSplashLogoIsWhereTheLoadersIs) {
    engine::Engine::Reset();
    engine::Canvas::SetScreenSource([] { return engine::Canvas::ScreenInfo{1080, 2340, 420}; });
    ApplicationManager* manager = ApplicationManagerBuilder::Build();
    SplashController* splash = SplashSceneBuilder::Build(UiKit::Canvas("Canvas")->transform());
    engine::Engine::AdvanceFrames(1);
    const engine::Rect loader = manager->ApplicationLoader->ImgLogo->rectTransform()->worldRect();
    const engine::Rect screen = splash->ImgLogo->rectTransform()->worldRect();
    EXPECT_EQ(screen, loader);
    EXPECT_GT(loader.width, 0);
    engine::Engine::Reset();
    engine::Canvas::SetScreenSource({});
}

}  // namespace
