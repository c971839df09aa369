/*
 * Runs a clock for each source and logs the clips it starts. Play resets the clock and appends to
 * one list shared by all sources, Update advances it while playing, and Stop, also reached through
 * OnDisable, puts it back to zero.
 */
#include "engine/device/AudioSource.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceReset.h"

namespace engine {

namespace {
std::vector<std::string> s_played;
}

void AudioSource::Update() {
    if (!m_playing) return;
    m_time += static_cast<float>(Time::unscaledDeltaTime());
    if (clipLength <= 0 || m_time < clipLength) return;
    // Whole lengths are subtracted so the overshoot carries over: 2.5 seconds into a 1-second clip
    // becomes 0.5.
    if (loop) {
        while (m_time >= clipLength) m_time -= clipLength;
    } else {
        Stop();
    }
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source");
        return;
    }
    RegisterDeviceReset();
    m_playing = true;
    m_time = 0;
    ++m_playCount;
    s_played.push_back(clip);
}

void AudioSource::Stop() {
    m_playing = false;
    m_time = 0;
}

const std::vector<std::string>& AudioSource::playedClips() {
    return s_played;
}

void AudioSource::ClearRecords() {
    s_played.clear();
}

}  // namespace engine
