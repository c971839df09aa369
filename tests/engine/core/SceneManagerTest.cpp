/*
 * Checks scene loading by registering builder functions under names, requesting loads and reading
 * the shared journal for the order of callbacks. A request only takes effect when a frame is
 * advanced, so each case calls LoadScene and then runs a frame before it looks at the result.
 * Probes created by the builders and a listener on the scene change event write to the same
 * journal, which puts both in one sequence.
 */
#include "engine/core/SceneManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Log.h"

using engine::Engine;
using engine::GameObject;
using engine::Object;
using engine::Scene;
using engine::SceneManager;
using ::testing::ElementsAre;

namespace {

class SceneManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::RegisterScene("Splash", [] {
            auto* manager = MakeProbe("manager");
            Object::DontDestroyOnLoad(manager->gameObject());
            auto* splash = MakeProbe("splash");
            splash->tag = "splash(wired)";  // a builder wires fields before Awake
        });
        SceneManager::RegisterScene("Lobby", [] { MakeProbe("lobby"); });
        SceneManager::activeSceneChanged +=
            [](Scene from, Scene to) { Probe::Note("changed " + from.name + " -> " + to.name); };
    }
};

TEST_F(SceneManagerTest, ALoadReplacesTheSceneAndKeepsLongLivedObjects) {
    SceneManager::LoadScene("Splash");
    // The request alone builds nothing; the builder runs in the next frame.
    EXPECT_TRUE(Probe::journal().empty());
    Engine::AdvanceFrames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Splash");
    // Awake is held back until the builder has returned, which is why the journal shows the
    // changed tag. The change event comes after both objects are enabled and before their Start
    // calls.
    EXPECT_THAT(TakeJournal(), ElementsAre("manager:Awake", "manager:OnEnable", "splash(wired):Awake",
                                           "splash(wired):OnEnable", "changed  -> Splash", "manager:Start",
                                           "splash(wired):Start", "manager:Update", "splash(wired):Update"));

    // Requested during a frame, the load happens when that frame ends.
    GameObject::Find("manager")->GetComponent<Probe>()->onUpdate = [](Probe& self) {
        self.onUpdate = nullptr;
        SceneManager::LoadScene("Lobby");
    };
    Engine::AdvanceFrames(1);
    // The old scene's objects are torn down before the new ones are built. The manager gets no
    // second Awake, and the lobby has no Start yet because this frame's updates are already over.
    EXPECT_THAT(TakeJournal(), ElementsAre("manager:Update", "splash(wired):Update",
                                           "splash(wired):OnDisable", "splash(wired):OnDestroy",
                                           "lobby:Awake", "lobby:OnEnable", "changed Splash -> Lobby"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Lobby");
    EXPECT_NE(GameObject::Find("manager"), nullptr);
    EXPECT_EQ(GameObject::Find("splash"), nullptr);
    EXPECT_EQ(GameObject::Find("manager")->scene().name, "DontDestroyOnLoad");
    EXPECT_EQ(GameObject::Find("lobby")->scene(), SceneManager::GetActiveScene());
}

TEST_F(SceneManagerTest, ReloadingTheSameSceneBuildsItAfresh) {
    SceneManager::LoadScene("Lobby");
    Engine::AdvanceFrames(1);
    Scene first = SceneManager::GetActiveScene();
    SceneManager::LoadScene("Lobby");
    Engine::AdvanceFrames(1);
    // The two scenes share a name, so they must compare by identity and not by name.
    EXPECT_NE(SceneManager::GetActiveScene(), first);
    // A single root shows that the first lobby object was not carried over.
    EXPECT_EQ(SceneManager::GetActiveScene().GetRootGameObjects().size(), 1u);
}

TEST_F(SceneManagerTest, AnUnknownSceneIsReportedAndChangesNothing) {
    engine::LogCapture log;
    SceneManager::LoadScene("Lobby");
    Engine::AdvanceFrames(1);
    SceneManager::LoadScene("Nowhere");
    Engine::AdvanceFrames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Lobby");
    EXPECT_TRUE(log.Contains("Nowhere"));
}

TEST_F(SceneManagerTest, DontDestroyOnLoadOfAChildIsRefused) {
    engine::LogCapture log;
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", parent->transform());
    // The call is refused for an object with a parent, so the child goes down with its parent's
    // scene in the load below.
    Object::DontDestroyOnLoad(child);
    SceneManager::LoadScene("Lobby");
    Engine::AdvanceFrames(1);
    EXPECT_EQ(GameObject::Find("child"), nullptr);
    EXPECT_FALSE(log.lines().empty());
}

}  // namespace
