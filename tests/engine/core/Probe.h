#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

// A component that writes "tag:Callback" into a shared journal for every lifecycle call and
// runs an optional action inside it, so tests can both watch the order and act from inside.
class Probe : public engine::Component {
    ENGINE_COMPONENT(Probe)

public:
    static std::vector<std::string>& journal() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Note(const std::string& line) { journal().push_back(line); }

    explicit Probe(std::string tag = "") : tag(std::move(tag)) {}

    std::string tag;
    std::function<void(Probe&)> onAwake, onEnable, onStart, onUpdate, onDisable, onDestroy;
    std::function<void(Probe&, bool)> onPause;

protected:
    void Awake() override { Run("Awake", onAwake); }
    void OnEnable() override { Run("OnEnable", onEnable); }
    void Start() override { Run("Start", onStart); }
    void Update() override { Run("Update", onUpdate); }
    void OnDisable() override { Run("OnDisable", onDisable); }
    void OnDestroy() override { Run("OnDestroy", onDestroy); }
    void OnApplicationPause(bool paused) override {
        Note(tag + ":OnApplicationPause(" + (paused ? "true" : "false") + ")");
        if (onPause) onPause(*this, paused);
    }

private:
    void Run(const char* what, const std::function<void(Probe&)>& action) {
        Note(tag + ":" + what);
        if (action) action(*this);
    }
};

// Every case starts from a fresh world and an empty journal.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        Probe::journal().clear();
    }
    void TearDown() override { engine::Engine::Reset(); }

    static std::vector<std::string> TakeJournal() { return std::exchange(Probe::journal(), {}); }
    static Probe* MakeProbe(const std::string& tag, engine::Transform* parent = nullptr) {
        return engine::GameObject::Create(tag, parent)->AddComponent<Probe>(tag);
    }
};
