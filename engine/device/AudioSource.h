#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// A sound player on an object. The desktop plays no sound: a source keeps its playing state
// and records each play, so tests and the runner can see what the app would have heard.
// A clip with a length stops by itself after that many unscaled seconds unless it loops; a
// clip without one (length 0) plays until stopped.
class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource)

public:
    std::string clip;
    float clipLength = 0;
    bool loop = false;
    float volume = 1;

    // From the start of the clip, also when already playing. An inactive or disabled source
    // does not play.
    void Play();
    void Stop();
    bool isPlaying() const { return m_playing; }
    float time() const { return m_time; }
    int playCount() const { return m_playCount; }

    // Clip names of every play of every source, in order.
    static const std::vector<std::string>& playedClips();
    static void ClearRecords();

protected:
    void Update() override;
    void OnDisable() override;

private:
    bool m_playing = false;
    float m_time = 0;
    int m_playCount = 0;
};

}  // namespace engine
