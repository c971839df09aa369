/*
 * Plays background music and effects through audio sources held in fields, asking
 * PreferenceManager for the matching switch at every call. Play turns an effect into its source
 * through SourceOf. An unassigned source is skipped silently, as is an effect without one.
 */
#include "shell/AudioManager.h"

#include "prefs/PreferenceManager.h"

void AudioManager::Awake() {
    Instance = this;
}

void AudioManager::PlayBgMusic() {
    if (PreferenceManager::GetBgMusicStatus() == 1 && BgMusic) BgMusic->Play();
}

void AudioManager::StopBgMusic() {
    // Stopping ignores the preference, so music can still be stopped after the switch has been
    // turned off.
    if (BgMusic) BgMusic->Stop();
}

void AudioManager::Play(AUDIO audioType) {
    if (!PreferenceManager::GetAudioStatus()) return;
    if (engine::AudioSource* source = SourceOf(audioType)) source->Play();
}

engine::AudioSource* AudioManager::SourceOf(AUDIO audioType) const {
    switch (audioType) {
        case AUDIO::COLLECT_REWARD:
            return CollectReward;
        case AUDIO::BUTTON_CLICK:
            return ButtonClick;
        case AUDIO::DIALOG_OPEN:
            return DialogOpen;
        case AUDIO::CARD_FLIP:
            return CardFlip;
        case AUDIO::CARD_DEALT:
            return CardDealt;
        case AUDIO::BET:
            return PlaceBet;
        case AUDIO::TURN:
            return GotTurn;
        case AUDIO::WARNING:
            return Warning;
        case AUDIO::FOLD:
            return Fold;
        case AUDIO::WIN:
            return Win;
        case AUDIO::SHOW:
            return Showdown;
        case AUDIO::SIDE_SHOW:
            return SideShow;
        // These share the null result with values outside the enum, which Play takes as nothing to
        // play.
        case AUDIO::CHECK:
        case AUDIO::SLIDER_RAISE:
            break;
    }
    return nullptr;
}
