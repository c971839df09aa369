/*
 * Fixes the order of component callbacks and the rules for finding objects and components. The
 * lifecycle cases are a table: each one builds a small scene, steps frames, and has its whole
 * journal compared with the expected lines. Activation and the end of a BuildScope call Awake and
 * OnEnable at once, while Start and Update wait for a frame and destruction for the end of one.
 * The later tests look at lookups by class, name and path, at swapping the transform, and at
 * active state passed down from parents.
 */
#include "engine/core/GameObject.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Object.h"

using engine::Engine;
using engine::GameObject;
using engine::Object;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

using Lines = std::vector<std::string>;

// One row of the table. The name becomes part of the test name, so it must be made of letters,
// digits and underscores, and be unique.
struct LifecycleCase {
    const char* name;
    std::function<void()> run;
    Lines expected;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the name in place of the
// raw bytes of the case.
void PrintTo(const LifecycleCase& c, std::ostream* os) {
    *os << c.name;
}

// Object and probe share the tag, so a journal line such as "c:OnDisable" also names the object.
// Outside a BuildScope, Awake and OnEnable have already run when this returns.
Probe* Make(const std::string& tag, engine::Transform* parent = nullptr) {
    return GameObject::Create(tag, parent)->AddComponent<Probe>(tag);
}

// A "--" line splits the setup from the steps of interest. Cases without it either clear the
// journal after their setup or compare everything from the first Awake on.
const LifecycleCase kLifecycleCases[] = {
    {"AddedToAnActiveObjectAwakesAtOnceAndStartsInTheNextFrame",
     [] {
         Make("a");
         Probe::Note("--");
         // Two frames show that Start comes once, before the first Update, while Update comes in
         // both.
         Engine::AdvanceFrames(2);
     },
     {"a:Awake", "a:OnEnable", "--", "a:Start", "a:Update", "a:Update"}},

    {"AddedToAnInactiveObjectWaitsForItsFirstActivation",
     [] {
         auto* object = GameObject::Create("o");
         object->SetActive(false);
         // The object is inactive, so the component gets no callback here, and the frame that
         // follows does not reach it either.
         object->AddComponent<Probe>("a");
         Engine::AdvanceFrames(1);
         Probe::Note("--");
         object->SetActive(true);
         Engine::AdvanceFrames(1);
     },
     {"--", "a:Awake", "a:OnEnable", "a:Start", "a:Update"}},

    {"DeactivatingAParentDisablesItsSubtreeParentFirstAndReactivatingNeverAwakesAgain",
     [] {
         auto* parent = Make("p");
         Make("c", parent->transform());
         Engine::AdvanceFrames(1);
         Probe::Note("--");
         parent->gameObject()->SetActive(false);
         Engine::AdvanceFrames(1);
         // The second activation brings OnEnable and Update but no Awake or Start, since both
         // components have had theirs.
         parent->gameObject()->SetActive(true);
         Engine::AdvanceFrames(1);
     },
     {"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable", "p:Start", "c:Start", "p:Update", "c:Update", "--",
      "p:OnDisable", "c:OnDisable", "p:OnEnable", "c:OnEnable", "p:Update", "c:Update"}},

    {"AnInactiveChildIsNotEnabledAgainWhenItsParentTurnsBackOn",
     [] {
         auto* parent = GameObject::Create("p");
         auto* child = Make("c", parent->transform());
         Probe::Note("--");
         child->gameObject()->SetActive(false);
         parent->SetActive(false);
         // The child's own flag is still off, so switching the parent off and on leaves it alone
         // and the frame adds no line.
         parent->SetActive(true);
         Engine::AdvanceFrames(1);
     },
     {"c:Awake", "c:OnEnable", "--", "c:OnDisable"}},

    {"AnObjectCreatedInAwakeIsAwakenedInsideIt",
     [] {
         engine::BuildScope scope;  // lets the action be set before Awake
         auto* a = GameObject::Create("a")->AddComponent<Probe>("a");
         // The probe is made inside the scope, so Awake runs when the scope closes. The new object
         // b goes through its Awake and OnEnable within a's Awake, ahead of a's own OnEnable.
         a->onAwake = [](Probe&) { Make("b"); };
     },
     {"a:Awake", "b:Awake", "b:OnEnable", "a:OnEnable"}},

    {"AnObjectCreatedInOnEnableStartsInTheSameFrameAsItsCreator",
     [] {
         {
             // The inner block closes the scope before the frame is stepped, so both probes are
             // enabled by then and both start in that frame.
             engine::BuildScope scope;
             auto* a = GameObject::Create("a")->AddComponent<Probe>("a");
             a->onEnable = [](Probe&) { Make("b"); };
         }
         Engine::AdvanceFrames(1);
     },
     {"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable", "a:Start", "b:Start", "a:Update", "b:Update"}},

    {"AnObjectDestroyedDuringUpdateGetsNoFurtherUpdateAndIsGoneAtTheEndOfTheFrame",
     [] {
         auto* a = Make("a");
         auto* b = Make("b");
         // The callback runs again in the second frame, when b is gone. A weak reference reads
         // null there, where a plain pointer would dangle.
         a->onUpdate = [b = engine::WeakRef<Probe>(b)](Probe&) {
             if (b) Object::Destroy(b->gameObject());
         };
         Probe::Note("--");
         // In the first frame both probes start, then a updates first and destroys b, which loses
         // its Update and is torn down at the end of the frame. The second frame has just a's
         // Update.
         Engine::AdvanceFrames(2);
     },
     {"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable", "--", "a:Start", "b:Start", "a:Update", "b:OnDisable",
      "b:OnDestroy", "a:Update"}},

    {"DestroyingAParentDisablesTheWholeSubtreeBeforeAnyOnDestroy",
     [] {
         auto* parent = Make("p");
         Make("c", parent->transform());
         // Drops the Awake and OnEnable lines of the setup, so that the teardown stands alone.
         Probe::journal().clear();
         Object::Destroy(parent->gameObject());
         Engine::AdvanceFrames(1);
     },
     {"p:OnDisable", "c:OnDisable", "p:OnDestroy", "c:OnDestroy"}},

    {"AComponentNeverAwakenedGetsNoOnDestroy",
     [] {
         auto* object = GameObject::Create("o");
         object->SetActive(false);
         object->AddComponent<Probe>("a");
         // Awake has not run, as the object was inactive from before the component was added, so
         // the teardown has no callback to match it and the journal stays empty.
         Object::Destroy(object);
         Engine::AdvanceFrames(1);
     },
     {}},

    {"AComponentAddedDuringUpdateAwakesAtOnceAndStartsNextFrame",
     [] {
         auto* a = Make("a");
         a->onUpdate = [](Probe& self) {
             // Cleared so that the second frame does not add another probe.
             self.onUpdate = nullptr;
             self.gameObject()->AddComponent<Probe>("b");
         };
         Probe::journal().clear();
         // In the first frame b gets Awake and OnEnable in the middle of a's Update, but no Start
         // or Update of its own; those come in the second frame.
         Engine::AdvanceFrames(2);
     },
     {"a:Start", "a:Update", "b:Awake", "b:OnEnable", "b:Start", "a:Update", "b:Update"}},

    {"ABuildScopeDefersAwakeAndOnEnableToItsEndInCreationOrder",
     [] {
         {
             // Callbacks wait until this scope closes, which is why "built" is the first line.
             // They then run component by component, Awake and OnEnable of A before those of B,
             // not all Awakes first.
             engine::BuildScope scope;
             auto* a = Make("a");
             auto* b = Make("b", a->transform());
             a->tag = "A";  // fields wired inside the scope are seen by Awake
             b->tag = "B";
             Probe::Note("built");
         }
     },
     {"built", "A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable"}},

    {"ADisabledComponentAwakesButIsEnabledOnlyWhenSwitchedOn",
     [] {
         Probe* a = nullptr;
         {
             engine::BuildScope scope;
             a = Make("a");
             // Switched off before the scope closes, so Awake still runs but OnEnable does not,
             // and the frame after it brings neither Start nor Update.
             a->SetEnabled(false);
         }
         Engine::AdvanceFrames(1);
         Probe::Note("--");
         a->SetEnabled(true);
         Engine::AdvanceFrames(1);
         // OnDisable comes at once, without a further frame.
         a->SetEnabled(false);
     },
     {"a:Awake", "--", "a:OnEnable", "a:Start", "a:Update", "a:OnDisable"}},

    {"DeactivatingItsOwnObjectInAwakeSkipsOnEnable",
     [] {
         engine::BuildScope scope;
         auto* a = Make("a");
         // The object is already inactive when Awake returns, so OnEnable is skipped, and with no
         // OnEnable there is no OnDisable either.
         a->onAwake = [](Probe& self) { self.gameObject()->SetActive(false); };
     },
     {"a:Awake"}},

    {"DeactivatingALaterSiblingFromOnDisableDuringAWalkSkipsItsUpdate",
     [] {
         auto* a = Make("a");
         auto* b = Make("b");
         // Probes update in creation order, so this reaches b before its own turn in the same
         // frame: b has had its Start, gets OnDisable, and loses its Update.
         a->onUpdate = [b](Probe&) { b->gameObject()->SetActive(false); };
         Probe::journal().clear();
         Engine::AdvanceFrames(1);
     },
     {"a:Start", "b:Start", "a:Update", "b:OnDisable"}},
};

// Joins the shared engine fixture with the parameter interface that TEST_P needs.
class LifecycleTest : public EngineTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleTest, CallsComeInTheDocumentedOrder) {
    GetParam().run();
    EXPECT_THAT(TakeJournal(), ElementsAreArray(GetParam().expected));
}

// Names each test after its case instead of its index, so a failure can be read and filtered by
// name.
INSTANTIATE_TEST_SUITE_P(Cases, LifecycleTest, ::testing::ValuesIn(kLifecycleCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Marker : public engine::Component {
    ENGINE_COMPONENT(Marker)
};

// A transform subclass: adding it to an object takes the place of the transform already there.
class WideTransform : public engine::Transform {
    ENGINE_COMPONENT(WideTransform)

public:
    float width = 100;
};

// A family of components: lookups by a base class find every class derived from it, lookups by
// a class find only it and its subclasses, whatever was asked before.
class Shape : public engine::Component {
protected:
    // Protected constructors keep Shape from being created on its own, while its subclasses can
    // still be built and copied.
    Shape() = default;
    Shape(const Shape&) = default;
};
class Square : public Shape {
    ENGINE_COMPONENT(Square)
};
class Circle : public Shape {
    ENGINE_COMPONENT(Circle)
};
class Ring : public Circle {
    ENGINE_COMPONENT(Ring)
};

using GameObjectTest = EngineTest;

TEST_F(GameObjectTest, LookupsByClassFindThatClassAndItsSubclassesOnly) {
    auto* object = GameObject::Create("o");
    auto* square = object->AddComponent<Square>();
    auto* marker = object->AddComponent<Marker>();
    auto* ring = object->AddComponent<Ring>();
    auto* circle = object->AddComponent<Circle>();
    // Asked twice, so that the second answer comes from what the first one learned.
    for (int round = 0; round < 2; ++round) {
        // Results follow the order in which the components were added, so ring comes before
        // circle.
        EXPECT_THAT(object->GetComponents<Shape>(), ElementsAre(square, ring, circle));
        EXPECT_THAT(object->GetComponents<Circle>(), ElementsAre(ring, circle));
        EXPECT_THAT(object->GetComponents<Ring>(), ElementsAre(ring));
        // The first match wins, even if it is a subclass: ring was added before circle, so it is
        // returned although circle is of the exact class.
        EXPECT_EQ(object->GetComponent<Circle>(), ring);
        EXPECT_EQ(object->GetComponent<Marker>(), marker);
        EXPECT_EQ(object->GetComponent<engine::Transform>(), object->transform());
        // The lookup does not run upwards: a plain Transform is no answer to a request for its
        // subclass.
        EXPECT_TRUE(object->GetComponents<WideTransform>().empty());
        EXPECT_EQ(engine::ComponentCast<Shape>(marker), nullptr);
        EXPECT_EQ(engine::ComponentCast<Shape>(ring), ring);
    }
}

TEST_F(GameObjectTest, ComponentsInChildrenSkipInactiveObjectsUnlessAsked) {
    auto* root = GameObject::Create("root");
    auto* shown = GameObject::Create("shown", root->transform());
    auto* hidden = GameObject::Create("hidden", root->transform());
    hidden->SetActive(false);
    auto* inHidden = hidden->AddComponent<Marker>();
    auto* inShown = shown->AddComponent<Marker>();

    EXPECT_EQ(root->GetComponentInChildren<Marker>(), inShown);
    EXPECT_THAT(root->GetComponentsInChildren<Marker>(), ElementsAre(inShown));
    // The order is that of the children, not of the components' creation: inHidden was made first
    // but sits under the second child.
    EXPECT_THAT(root->GetComponentsInChildren<Marker>(true), ElementsAre(inShown, inHidden));
    // The object the search starts from is held to the same rule: it is inactive, so its own
    // component is passed over unless inactive ones are asked for.
    EXPECT_EQ(hidden->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(hidden->GetComponentInChildren<Marker>(true), inHidden);
    // The search upwards begins at the object itself, so it finds that object's own transform
    // before the root's.
    EXPECT_EQ(inHidden->GetComponentInParent<engine::Transform>(), hidden->transform());
}

TEST_F(GameObjectTest, FindReturnsActiveObjectsByNameOrPath) {
    auto* canvas = GameObject::Create("Canvas");
    auto* panel = GameObject::Create("Panel", canvas->transform());
    auto* title = GameObject::Create("Title", panel->transform());
    auto* hidden = GameObject::Create("Hidden", panel->transform());
    hidden->SetActive(false);

    EXPECT_EQ(GameObject::Find("Title"), title);
    // A path names each object from the root down, and a leading slash, as in the next check, is
    // accepted too.
    EXPECT_EQ(GameObject::Find("Canvas/Panel/Title"), title);
    EXPECT_EQ(GameObject::Find("/Canvas/Panel"), panel);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    // Spelling out the full path does not make an inactive object findable.
    EXPECT_EQ(GameObject::Find("Canvas/Panel/Hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("Missing"), nullptr);
}

TEST_F(GameObjectTest, AddingATransformSubclassReplacesTheTransformAndKeepsItsPlacement) {
    auto* parent = GameObject::Create("parent");
    auto* object = GameObject::Create("object", parent->transform());
    GameObject::Create("child", object->transform());
    object->transform()->SetLocalPosition({3, 4});
    object->transform()->SetLocalScale({2, 2, 1});

    // Placement, parent and children pass to the new transform, and object->transform() returns it
    // from here on, so code must ask again rather than keep the earlier pointer.
    auto* wide = object->AddComponent<WideTransform>();

    EXPECT_EQ(object->transform(), wide);
    EXPECT_EQ(object->GetComponent<engine::Transform>(), wide);
    // A count of one shows that the old transform was replaced, not joined by a second.
    EXPECT_EQ(object->GetComponents<engine::Transform>().size(), 1u);
    EXPECT_EQ(wide->localPosition(), engine::Vector3(3, 4));
    EXPECT_EQ(wide->localScale(), engine::Vector3(2, 2, 1));
    EXPECT_EQ(wide->parent(), parent->transform());
    EXPECT_EQ(wide->childCount(), 1);
}

TEST_F(GameObjectTest, ActiveInHierarchyFollowsTheAncestors) {
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", parent->transform());
    parent->SetActive(false);
    // activeSelf is the object's own flag and ignores the parent; activeInHierarchy also needs the
    // ancestors to be active.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
}

}  // namespace
