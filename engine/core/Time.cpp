/*
 * Keeps a scaled and an unscaled clock, moved forward by frames and by turns between them. Time
 * passed between frames gathers in s_sinceFrame and is folded into the next frame's delta: turns
 * of 0.01 and 0.02 followed by BeginFrame(0.01) give an unscaled delta of 0.04.
 */
#include "engine/core/Time.h"

namespace engine {

namespace {
double s_time = 0;
double s_deltaTime = 0;
double s_unscaledTime = 0;
double s_unscaledDeltaTime = 0;
double s_timeScale = 1;
int64_t s_frameCount = 0;
// Time that passed in turns since the last frame began, unscaled.
double s_sinceFrame = 0;

void Advance(double dt) {
    s_unscaledTime += dt;
    s_time += dt * s_timeScale;
}
}  // namespace

double Time::time() {
    return s_time;
}
double Time::deltaTime() {
    return s_deltaTime;
}
double Time::unscaledTime() {
    return s_unscaledTime;
}
double Time::unscaledDeltaTime() {
    return s_unscaledDeltaTime;
}
double Time::realtimeSinceStartup() {
    return s_unscaledTime;
}
double Time::timeScale() {
    return s_timeScale;
}
void Time::SetTimeScale(double scale) {
    s_timeScale = scale < 0 ? 0 : scale;
}
int64_t Time::frameCount() {
    return s_frameCount;
}

void Time::BeginFrame(double dt) {
    // Written as a negation so that NaN counts as 0 too, as negative steps do.
    if (!(dt > 0)) dt = 0;
    Advance(dt);
    s_unscaledDeltaTime = s_sinceFrame + dt;
    s_deltaTime = s_unscaledDeltaTime * s_timeScale;
    s_sinceFrame = 0;
    ++s_frameCount;
}

void Time::AdvanceBetweenFrames(double dt) {
    if (!(dt > 0)) return;
    Advance(dt);
    s_sinceFrame += dt;
}

void Time::Reset() {
    s_time = s_deltaTime = s_unscaledTime = s_unscaledDeltaTime = s_sinceFrame = 0;
    s_timeScale = 1;
    s_frameCount = 0;
}

}  // namespace engine
