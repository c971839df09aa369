#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/device/AudioSource.h"

// The sound effects, by what they accompany. CHECK and SLIDER_RAISE have no sound.
enum class AUDIO : int32_t {
    COLLECT_REWARD = 0,
    BUTTON_CLICK = 1,
    DIALOG_OPEN = 2,
    CARD_FLIP = 3,
    CARD_DEALT = 4,
    BET = 5,
    TURN = 6,
    WARNING = 7,
    FOLD = 8,
    CHECK = 9,
    WIN = 10,
    SLIDER_RAISE = 11,
    SHOW = 12,
    SIDE_SHOW = 13,
};

// The app's sound player: background music and effects, each gated by the user's sound
// switches. It lives in the scene that holds it.
class AudioManager : public engine::Component {
    ENGINE_COMPONENT(AudioManager)

public:
    static inline engine::WeakRef<AudioManager> Instance;

    engine::Ref<engine::AudioSource> BgMusic;
    engine::Ref<engine::AudioSource> ButtonClick;
    engine::Ref<engine::AudioSource> CollectReward;
    engine::Ref<engine::AudioSource> DialogOpen;
    engine::Ref<engine::AudioSource> CardFlip;
    engine::Ref<engine::AudioSource> CardDealt;
    engine::Ref<engine::AudioSource> PlaceBet;
    engine::Ref<engine::AudioSource> GotTurn;
    engine::Ref<engine::AudioSource> Warning;
    engine::Ref<engine::AudioSource> Fold;
    engine::Ref<engine::AudioSource> Win;
    engine::Ref<engine::AudioSource> Showdown;
    engine::Ref<engine::AudioSource> SideShow;

    // Only when the background-music switch is on.
    void PlayBgMusic();
    void StopBgMusic();
    // Only when the sound switch is on; values without a sound play nothing.
    void Play(AUDIO audioType);

protected:
    void Awake() override;

private:
    engine::AudioSource* SourceOf(AUDIO audioType) const;
};
