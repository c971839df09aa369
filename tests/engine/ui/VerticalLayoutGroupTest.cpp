/*
 * Checks that a vertical layout follows changes made after it was first laid out. A Stack builds
 * the rows and runs one frame; each case then makes one change, runs another frame and compares
 * the tops of the rows and the height of the content. The height is read twice, from the fitted
 * rectangle and from the group's preferred height, and the two must agree.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// A stack of three rows 100 high under a padding of 10 and a spacing of 5, sized to its rows,
// laid out once; then one change, and the next frame's pass must follow it.
struct Stack {
    Stack() {
        Engine::Reset();
        GameObject* object = GameObject::Create("Content");
        content = object->AddComponent<RectTransform>();
        group = object->AddComponent<VerticalLayoutGroup>(10.0f, 0.0f, 5.0f);
        object->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < 3; ++i) {
            auto* row = GameObject::Create("Row", content)->AddComponent<RectTransform>();
            row->SetSizeDelta({0, 100});
            rows.push_back(row);
        }
        // The first pass gives tops of 10, 10 + 100 + 5 = 115 and 115 + 100 + 5 = 220, and a
        // height of 220 + 100 = 320.
        Engine::Tick(1.0 / 60);
    }
    // Each row's top, down from the content's top.
    std::vector<float> Tops() const {
        // Follows the order of rows, not that of the siblings, and skips hidden rows. A row moved
        // to the front therefore keeps its place in the result, with a new value. Positions grow
        // upwards, so the sign is turned to count downwards.
        std::vector<float> tops;
        for (auto* row : rows)
            if (row->gameObject()->activeSelf()) tops.push_back(-row->anchoredPosition().y);
        return tops;
    }

    RectTransform* content;
    VerticalLayoutGroup* group;
    std::vector<RectTransform*> rows;
};

struct StackCase {
    const char* name;
    std::function<void(Stack&)> change;
    std::vector<float> tops;
    float height;
};
// Lets GoogleTest print the name of a case instead of its raw bytes.
void PrintTo(const StackCase& c, std::ostream* os) {
    *os << c.name;
}

class StackChange : public testing::TestWithParam<StackCase> {};

TEST_P(StackChange, TheNextPassFollowsIt) {
    Stack stack;
    // Makes sure the starting layout is right before the change; otherwise the later comparisons
    // would say nothing about it.
    ASSERT_EQ(stack.Tops(), (std::vector<float>{10, 115, 220}));
    GetParam().change(stack);
    Engine::Tick(1.0 / 60);
    // Exact comparison works because these tops are small whole numbers, which a float holds
    // without rounding.
    EXPECT_EQ(stack.Tops(), GetParam().tops);
    EXPECT_FLOAT_EQ(stack.content->sizeDelta().y, GetParam().height);
    EXPECT_FLOAT_EQ(stack.group->preferredHeight(), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StackChange,
    testing::Values(
        StackCase{"Nothing", [](Stack&) {}, {10, 115, 220}, 320},
        StackCase{"ARowGrows",
                  [](Stack& s) {
                      // The rows below shift by the extra 50: 10 + 150 + 5 = 165, then 270, and
                      // the height becomes 370.
                      s.rows[0]->SetSizeDelta({0, 150});
                  },
                  {10, 165, 270},
                  370},
        StackCase{"ARowHides", [](Stack& s) { s.rows[1]->gameObject()->SetActive(false); }, {10, 115}, 215},
        StackCase{"ARowComes",
                  [](Stack& s) {
                      auto* row = GameObject::Create("Row", s.content)->AddComponent<RectTransform>();
                      row->SetSizeDelta({0, 50});
                      // Tops reads this list, so the new row has to be added here as well as to
                      // the content.
                      s.rows.push_back(row);
                  },
                  {10, 115, 220, 325},
                  375},
        StackCase{"ARowIsMovedFirst", [](Stack& s) { s.rows[2]->SetAsFirstSibling(); }, {115, 220, 10}, 320},
        StackCase{"ThePaddingChanges", [](Stack& s) { s.group->paddingTop = 0; }, {0, 105, 210}, 310},
        StackCase{"TheSpacingChanges", [](Stack& s) { s.group->spacing = 0; }, {10, 110, 210}, 310},
        StackCase{"ARowIsMovedByHand",
                  [](Stack& s) {
                      // The layout owns the position of its rows: the next pass must put the row
                      // back at 115 although no size changed.
                      s.rows[1]->SetAnchoredPosition({0, -999});
                  },
                  {10, 115, 220},
                  320}),
    [](const testing::TestParamInfo<StackCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
