/*
 * Recomputes one match value from the screen size on each scene-change event and writes it to the
 * canvas scalers. The subscription lasts from enable to disable, and the object survives scene
 * loads so that it can hear the next change.
 */
#include "shell/UIScaler.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "shell/ApplicationManager.h"

void UIScaler::OnEnable() {
    DontDestroyOnLoad(gameObject());
    m_subscriptions +=
        ApplicationManager::OnSceneChanged.Subscribe({this, &UIScaler::ApplicationManager_OnSceneChanged});
}

void UIScaler::OnDisable() {
    // Dropping the subscription here keeps the static event from calling a disabled component, and
    // the next enable subscribes afresh.
    m_subscriptions.Clear();
}

float UIScaler::GetScale(int width, int height, engine::Vector2 scalerReferenceResolution,
                         float scalerMatchWidthOrHeight) {
    // The exponents add up to 1, which makes this a weighted geometric mean of the two ratios.
    // With a match of 0.25, an upright 1080 × 2340 screen gives (2340 / 3200)^0.75 × (1080 /
    // 1800)^0.25, about 0.70.
    return std::pow(static_cast<float>(width) / scalerReferenceResolution.x,
                    1.0f - scalerMatchWidthOrHeight) *
           std::pow(static_cast<float>(height) / scalerReferenceResolution.y, scalerMatchWidthOrHeight);
}

void UIScaler::ApplicationManager_OnSceneChanged(float) {
    UpdateUIScale(engine::Canvas::AllCanvases());
}

void UIScaler::UpdateUIScale(const std::vector<engine::Canvas*>& canvasList) {
    height = engine::Screen::height();
    width = engine::Screen::width();
    // Height against the reference's long side and width against its short one: the reference
    // is a landscape size, the phone is held upright.
    const float match =
        GetScale(engine::Screen::height(), engine::Screen::width(), ReferenceResolution, MatchWidthOrHeight);
    for (engine::Canvas* canvas : canvasList) {
        auto* scaler = canvas->GetComponent<engine::CanvasScaler>();
        if (!scaler) continue;
        scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->screenMatchMode = engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
        scaler->matchWidthOrHeight = match;
    }
    engine::Log::Info("UI Scale Updated");
}
