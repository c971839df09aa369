/*
 * Checks that a ContentSizeFitter sizes its RectTransform from the Text on the same object. A text
 * change takes effect with the next frame, and an axis without a fit mode keeps its size. The
 * expected widths come from 10 pixels a character at font size 20.
 */
#include "engine/ui/ContentSizeFitter.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

class ContentSizeFitterTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        GameObject* object = GameObject::Create("Notice");
        rect = object->AddComponent<RectTransform>();
        rect->SetSizeDelta({10, 10});
        text = object->AddComponent<Text>("Hello");
        text->fontSize = 20;
        fitter = object->AddComponent<ContentSizeFitter>();
        fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    }

    RectTransform* rect = nullptr;
    Text* text = nullptr;
    ContentSizeFitter* fitter = nullptr;
};

TEST_F(ContentSizeFitterTest, FitsTheWidthToTheTextByTheNextFrame) {
    text->text = "Market closed today";
    EXPECT_EQ(rect->rect().width, 10);
    Engine::Tick(1.0 / 60);
    // 19 characters at 10 pixels each.
    EXPECT_FLOAT_EQ(rect->rect().width, 190);
    EXPECT_EQ(rect->rect().height, 10) << "the vertical axis is unconstrained";
}

TEST_F(ContentSizeFitterTest, ADisabledFitterLeavesTheLastSize) {
    Engine::Tick(1.0 / 60);
    fitter->SetEnabled(false);
    text->text = "A much longer message";
    Engine::Tick(1.0 / 60);
    // Still the 5 characters of "Hello", fitted by the first frame.
    EXPECT_FLOAT_EQ(rect->rect().width, 50);
    fitter->SetEnabled(true);
    // Enabling fits at once, with no frame in between: 21 characters give 210.
    EXPECT_FLOAT_EQ(rect->rect().width, 210);
}

TEST_F(ContentSizeFitterTest, MinSizeFitsTextToNothing) {
    fitter->verticalFit = ContentSizeFitter::FitMode::MinSize;
    // Called directly, so no frame is needed.
    fitter->SetLayoutVertical();
    EXPECT_EQ(rect->rect().height, 0);
}

}  // namespace
}  // namespace engine
