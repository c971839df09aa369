/*
 * Puts canvas scalers into constant pixel size mode with one shared factor. The factor is either
 * handed in with a scene change or looked up from the current screen size, and both ways end in
 * the same helper, which writes it to the scalers.
 */
#include "shell/UIScaleManager.h"

#include "engine/core/Log.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "shell/ApplicationManager.h"

namespace {

// Canvases without a scaler are skipped; the others get the same factor, whatever mode they had
// before.
void SetConstantPixelSize(const std::vector<engine::Canvas*>& canvasList, float factor) {
    for (engine::Canvas* canvas : canvasList) {
        auto* scaler = canvas->GetComponent<engine::CanvasScaler>();
        if (!scaler) continue;
        scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ConstantPixelSize;
        scaler->scaleFactor = factor;
    }
}

}  // namespace

void UIScaleManager::OnEnable() {
    DontDestroyOnLoad(gameObject());
}

void UIScaleManager::OnDisable() {
    ApplicationManager::OnSceneChanged -= {this, &UIScaleManager::ApplicationManager_OnSceneChanged};
}

// The width must match exactly, with no rounding to a neighbour: 1080 gives 0.68 or 0.7, but 1081
// falls to the default 0.8. Height only matters for widths shared by several screens, so 480 × 854
// gives 0.31 and 480 with another height 0.29.
float UIScaleManager::GetScaleFactor(int Width, int Height) {
    switch (Width) {
        case 320:
            return 0.14f;
        case 338:
            return 0.2f;
        case 360:
            return 0.17f;
        case 480:
            return Height == 854 ? 0.31f : 0.29f;
        case 540:
            return 0.34f;
        case 600:
            return 0.37f;
        case 622:
            return 0.3f;
        case 640:
            return Height == 1136 ? 0.4f : 0.34f;
        case 720:
            return 0.45f;
        case 750:
            return 0.47f;
        case 768:
            return Height == 1280 ? 0.47f : 0.37f;
        case 800:
            return 0.46f;
        case 828:
            return 0.51f;
        case 1048:
            return 0.67f;
        case 1080:
            return Height == 2340 ? 0.7f : 0.68f;
        case 1125:
            return 0.7f;
        case 1200:
            return Height == 1920 ? 0.7f : 0.57f;
        case 1242:
            return 0.78f;
        case 1440:
            return Height == 2560 || Height == 2960 ? 0.9f : 0.78f;
        case 1536:
            return 0.75f;
        case 1600:
            return 0.93f;
        case 1824:
            return 1.0f;
        case 2048:
            return Height == 2732 ? 1.0f : 0.65f;
        default:
            return 0.8f;
    }
}

void UIScaleManager::ApplicationManager_OnSceneChanged(float scaleFactor) {
    UpdateUIScale(engine::Canvas::AllCanvases(), scaleFactor);
}

void UIScaleManager::UpdateUIScale(const std::vector<engine::Canvas*>& canvasList, float scaleFactor) {
    engine::Log::Info("On Scene Change Set UI Scale");
    SetConstantPixelSize(canvasList, scaleFactor);
}

void UIScaleManager::OnActiveSceneChanged() {
    UpdateUIScale(engine::Canvas::AllCanvases());
}

void UIScaleManager::UpdateUIScale(const std::vector<engine::Canvas*>& canvasList) {
    engine::Log::Info("Set Default UI Scale");
    const auto orientation = engine::Screen::orientation();
    const bool portrait = orientation == engine::ScreenOrientation::Portrait ||
                          orientation == engine::ScreenOrientation::PortraitUpsideDown;
    // The table is keyed by the upright width, so the sides are swapped when the screen is not in
    // portrait. A phone lying at 2340 × 1080 is looked up as 1080 × 2340 and gets 0.7.
    const int width = portrait ? engine::Screen::width() : engine::Screen::height();
    const int height = portrait ? engine::Screen::height() : engine::Screen::width();
    SetConstantPixelSize(canvasList, GetScaleFactor(width, height));
}
