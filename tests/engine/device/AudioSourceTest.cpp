/*
 * Checks the playback state an AudioSource reports while Engine::Advance moves time on by a chosen
 * amount. Each test builds its sources through Source, starts them and reads back whether they
 * play, their position and how often they were started. The list of played clips is shared by all
 * sources, so SetUp resets the engine to start each test with an empty one.
 */
#include "engine/device/AudioSource.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    // With the default length of 0 a source has no known end: it is still playing after a whole
    // second below.
    AudioSource* Source(std::string clip, float length = 0, bool loop = false) {
        auto* source = GameObject::Create("Audio")->AddComponent<AudioSource>();
        source->clip = std::move(clip);
        source->clipLength = length;
        source->loop = loop;
        return source;
    }
};

TEST_F(AudioSourceTest, PlayStartsFromTheBeginningAndStopStops) {
    AudioSource* music = Source("bg_music");
    music->Play();
    Engine::Advance(1);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_GT(music->time(), 0.9f);
    // Play on a source that is already playing starts it over and counts as another play, hence
    // the count of 2 and the clip listed twice.
    music->Play();
    EXPECT_EQ(music->time(), 0);
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(music->playCount(), 2);
    EXPECT_EQ(AudioSource::playedClips(), (std::vector<std::string>{"bg_music", "bg_music"}));
}

TEST_F(AudioSourceTest, AClipWithALengthEndsUnlessItLoops) {
    AudioSource* click = Source("click", 0.25f);
    AudioSource* loop = Source("music", 0.25f, true);
    click->Play();
    loop->Play();
    // Half a second is two full lengths of 0.25: the click is over, while the loop has wrapped and
    // its position stays below one length.
    Engine::Advance(0.5);
    EXPECT_FALSE(click->isPlaying());
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_LT(loop->time(), 0.25f);
}

TEST_F(AudioSourceTest, AnInactiveSourceDoesNotPlayAndDeactivationStopsIt) {
    AudioSource* s = Source("click");
    s->gameObject()->SetActive(false);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    // A refused Play leaves no entry in the shared list either.
    EXPECT_TRUE(AudioSource::playedClips().empty());
    s->gameObject()->SetActive(true);
    s->Play();
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    Engine::Reset();
    EXPECT_TRUE(AudioSource::playedClips().empty());
}

}  // namespace
}  // namespace engine
