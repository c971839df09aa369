/*
 * Keeps the list of root tweens and drives it from the engine's frame loop. Play() adds a tween
 * and, on first use, installs the hooks; Update() then advances the list in LateUpdate, sweeps out
 * what is over and takes in tweens made meanwhile. A tween adopted by a sequence may stay listed
 * until the next sweep but is skipped, since the sequence moves it.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/tween/PropertyTween.h"
#include "engine/tween/SequenceState.h"

namespace engine {

namespace {

struct Player {
    std::vector<std::shared_ptr<detail::TweenState>> playing;
    std::vector<std::shared_ptr<detail::TweenState>> added;  // made while `playing` is walked
    bool updating = false;
};

Player& ThePlayer() {
    static Player player;
    return player;
}

bool Playing(const std::shared_ptr<detail::TweenState>& tween) {
    return tween->IsActive() && !tween->IsSequenced();
}

}  // namespace

// The sequence is listed while still empty; the caller has until its first step to add items.
engine::Sequence Tweens::Sequence() {
    auto state = std::make_shared<detail::SequenceState>();
    state->ease = Ease::Linear;
    Play(state);
    return engine::Sequence(state);
}

Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    return detail::PlayProperty<float>(
        std::move(get), [set = std::move(set)](const float& v) { set(v); }, [] { return true; }, end,
        duration, nullptr);
}

int Tweens::Kill(const void* target, bool complete) {
    // Tweens from To() start with a null target, so null must not match them all.
    if (!target) return 0;
    Player& player = ThePlayer();
    std::vector<std::shared_ptr<detail::TweenState>> matches;
    for (auto* list : {&player.playing, &player.added}) {
        for (auto& tween : *list) {
            if (tween->target == target && Playing(tween)) matches.push_back(tween);
        }
    }
    // Killing waits until the search is done because OnComplete may make tweens, which would grow
    // a list being walked.
    for (auto& tween : matches) tween->Kill(complete);
    return static_cast<int>(matches.size());
}

// Both lists are emptied before the kills, and Kill(false) runs neither OnStart nor OnComplete.
void Tweens::KillAll() {
    Player& player = ThePlayer();
    auto all = std::move(player.playing);
    all.insert(all.end(), player.added.begin(), player.added.end());
    player.playing.clear();
    player.added.clear();
    for (auto& tween : all) tween->Kill(false);
}

void Tweens::Update(float deltaTime) {
    Player& player = ThePlayer();
    if (player.updating) return;
    player.updating = true;
    // Tweens made by callbacks go to `added`, so the list does not grow here, but KillAll() can
    // empty it; hence the index and the size read each time.
    for (size_t i = 0; i < player.playing.size(); ++i) {
        auto tween = player.playing[i];  // kept alive while its callbacks run
        if (Playing(tween)) tween->Advance(deltaTime);
    }
    player.updating = false;
    std::erase_if(player.playing, [](const auto& tween) { return !Playing(tween); });
    // Joining after the walk gives a tween made in a callback its first step in the next update.
    player.playing.insert(player.playing.end(), player.added.begin(), player.added.end());
    player.added.clear();
}

int Tweens::PlayingCount() {
    Player& player = ThePlayer();
    auto count = std::count_if(player.playing.begin(), player.playing.end(), Playing) +
                 std::count_if(player.added.begin(), player.added.end(), Playing);
    return static_cast<int>(count);
}

void Tweens::Play(const std::shared_ptr<detail::TweenState>& tween) {
    // A static initialiser runs once, so the hooks are registered a single time however many
    // tweens are played.
    static bool hooked = [] {
        Engine::AddFrameHook(FramePhase::LateUpdate, [] {
            Update(static_cast<float>(Time::deltaTime()));
            // A tween still playing moves in the next frame too.
            if (PlayingCount() > 0) Engine::RequestFrame();
        });
        Engine::AddResetHook([] { KillAll(); });
        return true;
    }();
    (void)hooked;
    Player& player = ThePlayer();
    (player.updating ? player.added : player.playing).push_back(tween);
    Engine::RequestFrame();
}

}  // namespace engine
