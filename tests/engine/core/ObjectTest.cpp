/*
 * Covers the end and the copying of objects. Destroy takes effect at the end of a frame, and until
 * then weak references still reach the object. Instantiate copies a whole subtree, points
 * references between its members at the matching copies, keeps those that lead outside, and runs
 * Awake once everything is wired. The Row, Label and Board classes give it references of each
 * kind.
 */
#include "engine/core/Object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"

using engine::Engine;
using engine::GameObject;
using engine::Object;
using engine::Ref;
using engine::WeakRef;
using ::testing::ElementsAre;

namespace {

// A list row as the app builds them: a label in a child, a link to the board outside the row.
class Label : public engine::Component {
    ENGINE_COMPONENT(Label)

public:
    std::string text;
};

class Board : public engine::Component {
    ENGINE_COMPONENT(Board)
};

class Row : public engine::Component {
    ENGINE_COMPONENT(Row)

public:
    // Puts a reference inside a plain nested struct, so the copy must also redirect references
    // that are not direct fields of the component.
    struct Parts {
        Ref<Label> label;
    };
    Ref<GameObject> badge;
    Parts parts;
    Ref<Board> board;
    int marketId = 0;
    std::string seenInAwake;

protected:
    // Records what the label reference reads during Awake, which shows whether the copy was wired
    // by then.
    void Awake() override { seenInAwake = parts.label ? parts.label->text : "(no label)"; }
};

using ObjectTest = EngineTest;

TEST_F(ObjectTest, AWeakRefReadsNullOnlyOnceTheDestroyHasTakenEffect) {
    auto* object = GameObject::Create("o");
    WeakRef<GameObject> ref = object;
    WeakRef<engine::Transform> transform = object->transform();
    Object::Destroy(object);
    // Destroy has only been requested so far; the object lives until the frame below ends.
    EXPECT_EQ(ref.Get(), object);
    Engine::AdvanceFrames(1);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(transform.Get(), nullptr);
}

TEST_F(ObjectTest, ADelayedDestroyTakesEffectAtTheEndOfTheFirstFrameAtOrAfterTheDelay) {
    struct Case {
        double delay, timeScale;
        int framesAlive;  // at 10 frames per second
    };
    // A frame lasts 0.1 s here. With delay 0.5 at scale 1 the object survives 4 frames and goes in
    // the 5th; at scale 0.5 each frame counts as 0.05 s, so it survives 9 and goes in the 10th. A
    // delay of 0 ends it in the first frame.
    for (Case c : {Case{0, 1, 0}, Case{0.5, 1, 4}, Case{0.5, 0.5, 9}}) {
        SCOPED_TRACE(c.delay);
        Engine::Reset();
        engine::Time::SetTimeScale(c.timeScale);
        WeakRef<GameObject> ref = GameObject::Create("o");
        Object::Destroy(ref.Get(), c.delay);
        Engine::AdvanceFrames(c.framesAlive, 10);
        EXPECT_TRUE(ref);
        Engine::AdvanceFrames(1, 10);
        EXPECT_FALSE(ref);
    }
}

TEST_F(ObjectTest, DestroyingATransformIsRefused) {
    engine::LogCapture log;
    auto* object = GameObject::Create("o");
    Object::Destroy(object->transform());
    Engine::AdvanceFrames(1);
    // Reached through the transform on purpose: both it and its object must still be there after
    // the frame.
    EXPECT_EQ(object->transform()->gameObject(), object);
    EXPECT_TRUE(log.Contains("Transform"));
}

TEST_F(ObjectTest, DestroyingAComponentKeepsItsObject) {
    auto* probe = MakeProbe("a");
    GameObject* object = probe->gameObject();
    Object::Destroy(probe);
    Engine::AdvanceFrames(1);
    EXPECT_EQ(object->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(object->name(), "a");
}

TEST_F(ObjectTest, InstantiatePointsReferencesInsideTheCopyAtTheCopiesAndLeavesOutsideOnes) {
    auto* board = GameObject::Create("Board")->AddComponent<Board>();
    // The list and the board lie outside the row that is copied, so they must not be duplicated.
    GameObject* list = GameObject::Create("List");
    GameObject* templateObject = GameObject::Create("Row", list->transform());
    auto* badge = GameObject::Create("Badge", templateObject->transform());
    auto* label = GameObject::Create("Label", templateObject->transform())->AddComponent<Label>();
    label->text = "template";
    badge->SetActive(false);
    badge->transform()->SetLocalPosition({5, 6});
    auto* row = templateObject->AddComponent<Row>();
    row->badge = badge;
    row->parts.label = label;
    row->board = board;
    row->marketId = 7;

    // Passing a component copies its whole object and returns the matching component of the copy.
    Row* copy = Object::Instantiate(row, list->transform());

    ASSERT_NE(copy, row);
    GameObject* copyObject = copy->gameObject();
    EXPECT_EQ(copyObject->name(), "Row");
    EXPECT_EQ(copyObject->parent(), list);
    ASSERT_EQ(copyObject->transform()->childCount(), 2);
    // Children keep their order in the copy: the badge was created first, so it is child 0, and
    // the label is child 1.
    GameObject* copyBadge = copyObject->transform()->GetChild(0)->gameObject();
    GameObject* copyLabel = copyObject->transform()->GetChild(1)->gameObject();
    EXPECT_EQ(copy->badge.Get(), copyBadge);
    EXPECT_EQ(copy->parts.label.Get(), copyLabel->GetComponent<Label>());
    EXPECT_EQ(copy->board.Get(), board);
    EXPECT_EQ(copy->marketId, 7);
    EXPECT_EQ(copy->parts.label->text, "template");
    EXPECT_FALSE(copyBadge->activeSelf());
    EXPECT_EQ(copyBadge->transform()->localPosition(), engine::Vector3(5, 6));
    // Awake of the copy runs after the whole copy is wired.
    EXPECT_EQ(copy->seenInAwake, "template");
    // The template is untouched.
    EXPECT_EQ(row->badge.Get(), badge);
    EXPECT_EQ(row->parts.label.Get(), label);
}

TEST_F(ObjectTest, InstantiateOfAnInactiveTemplateAwakensNothingUntilTheCopyIsActivated) {
    GameObject* templateObject = GameObject::Create("t");
    templateObject->SetActive(false);
    templateObject->AddComponent<Probe>("t");

    GameObject* copy = Object::Instantiate(templateObject);
    // The copy takes over the inactive state, so its probe has had no callback yet.
    EXPECT_TRUE(Probe::journal().empty());
    copy->SetActive(true);
    EXPECT_THAT(TakeJournal(), ElementsAre("t:Awake", "t:OnEnable"));
}

class WideTransform : public engine::Transform {
    ENGINE_COMPONENT(WideTransform)

public:
    float width = 0;
};

TEST_F(ObjectTest, InstantiateKeepsTheClassOfAReplacedTransform) {
    GameObject* original = GameObject::Create("o");
    original->AddComponent<WideTransform>()->width = 42;

    GameObject* copy = Object::Instantiate(original);

    // transform() returns the base type, so the cast is what shows that the copy has the subclass
    // and not a plain Transform.
    auto* wide = dynamic_cast<WideTransform*>(copy->transform());
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->width, 42);
    EXPECT_EQ(wide->gameObject(), copy);
}

TEST_F(ObjectTest, AReferenceToADestroyedObjectReadsNullInTheCopyToo) {
    auto* row = GameObject::Create("Row")->AddComponent<Row>();
    GameObject* gone = GameObject::Create("Gone");
    row->badge = gone;
    Object::Destroy(gone);
    // The frame makes the destroy take effect, so the row is copied while its badge reference
    // already reads null.
    Engine::AdvanceFrames(1);

    Row* copy = Object::Instantiate(row);
    EXPECT_EQ(copy->badge.Get(), nullptr);
}

}  // namespace
