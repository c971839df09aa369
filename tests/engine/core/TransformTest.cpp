/*
 * Builds small hierarchies of game objects and checks how transforms combine positions, how
 * reparenting affects placement and activity, and how children are ordered and looked up. Most
 * checks read the result straight after the call, with no frame advanced. Probes come in only
 * where lifecycle callbacks matter, and a log capture where a move has to be refused.
 */
#include "engine/core/Transform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Log.h"

using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using ::testing::ElementsAre;

namespace {

// Compares each axis with a tolerance of 1e-4, because rotation and scaling in floating point
// rarely give exact values.
MATCHER_P(Near, expected, "") {
    return std::abs(arg.x - expected.x) < 1e-4 && std::abs(arg.y - expected.y) < 1e-4 &&
           std::abs(arg.z - expected.z) < 1e-4;
}

using TransformTest = EngineTest;

TEST_F(TransformTest, WorldPositionComposesParentPositionScaleAndRotation) {
    struct Case {
        const char* name;
        Vector3 parentPosition, parentScale;
        float parentAngle;
        Vector3 childLocal, expectedWorld;
    };
    // The parent's scale is applied first, then its rotation, then its position. For "all three",
    // (1, 0) is scaled to (2, 0), turned by 180 degrees to (-2, 0) and moved by (5, 5) to (3, 5).
    const Case cases[] = {
        {"translation", {10, 20}, {1, 1, 1}, 0, {1, 2}, {11, 22}},
        {"scale", {10, 0}, {2, 3, 1}, 0, {1, 1}, {12, 3}},
        {"quarter turn", {0, 0}, {1, 1, 1}, 90, {1, 0}, {0, 1}},
        {"all three", {5, 5}, {2, 2, 1}, 180, {1, 0}, {3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* parent = GameObject::Create("p")->transform();
        parent->SetLocalPosition(c.parentPosition);
        parent->SetLocalScale(c.parentScale);
        parent->SetLocalEulerAngles({0, 0, c.parentAngle});
        auto* child = GameObject::Create("c", parent)->transform();
        child->SetLocalPosition(c.childLocal);

        EXPECT_THAT(child->position(), Near(c.expectedWorld));
        EXPECT_THAT(parent->InverseTransformPoint(child->position()), Near(c.childLocal));
        // Setting a world position has to solve for the local one through the parent's scale and
        // rotation, or the value read back would differ.
        child->SetPosition({1, 1});
        EXPECT_THAT(child->position(), Near(Vector3(1, 1)));
    }
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalPlacementAsAsked) {
    for (bool worldPositionStays : {true, false}) {
        SCOPED_TRACE(worldPositionStays);
        auto* parent = GameObject::Create("p")->transform();
        parent->SetLocalPosition({100, 0});
        parent->SetLocalScale({2, 2, 1});
        auto* child = GameObject::Create("c")->transform();
        child->SetLocalPosition({10, 10});

        // Keeping the world placement means a new local one: x becomes (10 - 100) / 2 = -45 and
        // the local scale 0.5. Otherwise the local values stay and the world position becomes 100
        // + 2 * 10 = 120 and 2 * 10 = 20.
        child->SetParent(parent, worldPositionStays);

        EXPECT_EQ(child->parent(), parent);
        if (worldPositionStays) {
            EXPECT_THAT(child->position(), Near(Vector3(10, 10)));
            EXPECT_THAT(child->lossyScale(), Near(Vector3(1, 1, 1)));
        } else {
            EXPECT_THAT(child->localPosition(), Near(Vector3(10, 10)));
            EXPECT_THAT(child->position(), Near(Vector3(120, 20)));
        }
    }
}

TEST_F(TransformTest, MovingUnderAnInactiveParentDisablesAndBackEnables) {
    auto* hidden = GameObject::Create("hidden");
    hidden->SetActive(false);
    auto* probe = MakeProbe("a");
    TakeJournal();

    // The probe's own active flag is not touched; being under an inactive parent is enough to
    // disable it, and leaving that parent enables it again.
    probe->transform()->SetParent(hidden->transform());
    probe->transform()->SetParent(nullptr);

    EXPECT_THAT(TakeJournal(), ElementsAre("a:OnDisable", "a:OnEnable"));
    EXPECT_EQ(probe->gameObject()->scene().name, "");
}

TEST_F(TransformTest, AParentCannotBeMovedIntoItsOwnSubtree) {
    engine::LogCapture log;
    auto* parent = GameObject::Create("p")->transform();
    auto* child = GameObject::Create("c", parent)->transform();
    // This would close a loop in the hierarchy. The move is logged and dropped, and both parent
    // links stay as they were.
    parent->SetParent(child);
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(child->parent(), parent);
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(TransformTest, SiblingIndexOperationsReorderChildren) {
    auto* list = GameObject::Create("list")->transform();
    for (const char* name : {"a", "b", "c", "d"}) GameObject::Create(name, list);
    // Joins the children's names in sibling order, so one string shows the whole arrangement.
    auto names = [&] {
        std::string out;
        for (int i = 0; i < list->childCount(); ++i) out += list->GetChild(i)->name();
        return out;
    };

    list->GetChild(0)->SetAsLastSibling();
    EXPECT_EQ(names(), "bcda");
    list->GetChild(3)->SetAsFirstSibling();
    EXPECT_EQ(names(), "abcd");
    // Moving "d" from index 3 to 1 shifts "b" and "c" back by one and keeps their order.
    list->GetChild(3)->SetSiblingIndex(1);
    EXPECT_EQ(names(), "adbc");
    // An index past the end is clamped, so "a" becomes the last child.
    list->GetChild(0)->SetSiblingIndex(99);
    EXPECT_EQ(names(), "dbca");
    EXPECT_EQ(list->GetChild(2)->GetSiblingIndex(), 2);
    // Indexes outside the range, negative ones included, give null instead of failing.
    EXPECT_EQ(list->GetChild(4), nullptr);
    EXPECT_EQ(list->GetChild(-1), nullptr);
}

TEST_F(TransformTest, FindFollowsAPathOfChildNamesIncludingInactiveOnes) {
    auto* root = GameObject::Create("root")->transform();
    auto* panel = GameObject::Create("Panel", root)->transform();
    auto* title = GameObject::Create("Title", panel)->transform();
    panel->gameObject()->SetActive(false);

    EXPECT_EQ(root->Find("Panel"), panel);
    EXPECT_EQ(root->Find("Panel/Title"), title);
    // Each part of the path is matched against direct children only, so a grandchild is not found
    // by its bare name.
    EXPECT_EQ(root->Find("Title"), nullptr);
    EXPECT_EQ(root->Find("Panel/Missing"), nullptr);
    EXPECT_EQ(title->root(), root);
    EXPECT_TRUE(title->IsChildOf(root));
    EXPECT_FALSE(root->IsChildOf(title));
}

}  // namespace
