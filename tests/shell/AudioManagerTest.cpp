/*
 * Checks which audio sources an AudioManager starts under the sound and music switches. The
 * fixture wires one named source to each of its fields, and the switches are set through
 * PreferenceManager before a play call. Results are read from the list of played clips that
 * AudioSource keeps for the whole process, or from the music source itself.
 */
#include "shell/AudioManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "prefs/PreferenceManager.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

class AudioManagerTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        auto* object = engine::GameObject::Create("Audio");
        audio = object->AddComponent<AudioManager>();
        // Pairs a pointer to member with a clip name, so one loop can create and assign the
        // sources. The names must stay distinct, because the played list holds names and a shared
        // one would hide a mix-up between two fields.
        const std::pair<engine::Ref<engine::AudioSource> AudioManager::*, const char*> sources[] = {
            {&AudioManager::BgMusic, "bg"},
            {&AudioManager::ButtonClick, "click"},
            {&AudioManager::CollectReward, "reward"},
            {&AudioManager::DialogOpen, "dialog"},
            {&AudioManager::CardFlip, "flip"},
            {&AudioManager::CardDealt, "dealt"},
            {&AudioManager::PlaceBet, "bet"},
            {&AudioManager::GotTurn, "turn"},
            {&AudioManager::Warning, "warning"},
            {&AudioManager::Fold, "fold"},
            {&AudioManager::Win, "win"},
            {&AudioManager::Showdown, "show"},
            {&AudioManager::SideShow, "sideshow"},
        };
        for (auto [field, clip] : sources) {
            auto* source =
                engine::GameObject::Create(clip, object->transform())->AddComponent<engine::AudioSource>();
            source->clip = clip;
            audio->*field = source;
        }
        // The played list is static and outlives a test, so it is emptied here; otherwise the
        // exact comparisons below could include earlier plays.
        engine::AudioSource::ClearRecords();
    }

    AudioManager* audio = nullptr;
};

TEST_F(AudioManagerTest, RegistersItselfWhenCreated) {
    // Creation in SetUp is enough: the test makes no other call before the static instance points
    // at this component.
    EXPECT_EQ(AudioManager::Instance.Get(), audio);
}

TEST_F(AudioManagerTest, EachEffectPlaysItsSourceWhenSoundIsOn) {
    PreferenceManager::SetAudioStatus(EnableStatus::ENABLE);
    // Runs through fifteen values but expects twelve clips, so three values must add nothing to
    // the list. The comparison is ordered, which also ties the effects to the numeric order of
    // AUDIO: reordering the enum breaks this test.
    for (int value = 0; value <= 14; ++value) audio->Play(static_cast<AUDIO>(value));
    EXPECT_EQ(engine::AudioSource::playedClips(),
              (std::vector<std::string>{"reward", "click", "dialog", "flip", "dealt", "bet", "turn",
                                        "warning", "fold", "win", "show", "sideshow"}));
}

TEST_F(AudioManagerTest, WithSoundOffNoEffectPlaysButMusicFollowsItsOwnSwitch) {
    PreferenceManager::SetAudioStatus(EnableStatus::DISABLE);
    PreferenceManager::SetBgMusicStatus(EnableStatus::ENABLE);
    // The effect is requested before the music, so a list holding just "bg" shows both that the
    // click was held back and that the music switch is read separately.
    audio->Play(AUDIO::BUTTON_CLICK);
    audio->PlayBgMusic();
    EXPECT_EQ(engine::AudioSource::playedClips(), std::vector<std::string>{"bg"});
}

TEST_F(AudioManagerTest, StoppingTheMusicWorksWhateverTheSwitch) {
    PreferenceManager::SetBgMusicStatus(EnableStatus::DISABLE);
    audio->PlayBgMusic();
    EXPECT_FALSE(audio->BgMusic->isPlaying());
    // Starts the source directly, since PlayBgMusic has just left it silent with the switch off.
    // StopBgMusic then has something playing to stop.
    audio->BgMusic->Play();
    audio->StopBgMusic();
    EXPECT_FALSE(audio->BgMusic->isPlaying());
}

}  // namespace
