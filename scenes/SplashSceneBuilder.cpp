/*
 * Builds the start-up screen: background, logo, version line and, last so that it lies over them,
 * the inactive update dialog. Parts are assigned to the fields of SplashController and
 * DialogAutoUpdateController while the BuildScope is open. Texts created empty here, such as the
 * version and the progress, have no content until it is set through those fields.
 */
#include "scenes/SplashSceneBuilder.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/image/Resources.h"
#include "engine/image/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scenes/UiKit.h"
#include "startup/DialogAutoUpdateController.h"
#include "startup/SplashController.h"

using UiKit::Anchored;
using UiKit::kStretch;

namespace {

constexpr engine::Color kDim{0, 0, 0, 0.6f};

// Builds the dialog in a panel 1000 high. From its top, the title ends at 150, the description at
// 380 and the version at 470; the bar takes 540 to 580, the progress text 605 to 675 and the
// button 770 to 920. A longer description needs the parts below it moved.
DialogAutoUpdateController* BuildUpdateDialog(engine::Transform* parent) {
    engine::GameObject* dialog = UiKit::Place("DialogAutoUpdate", parent, kStretch);
    // Dialogs are shown by activating their object; this one waits for a newer release.
    dialog->SetActive(false);
    auto* controller = dialog->AddComponent<DialogAutoUpdateController>();

    // The dimmed backdrop is the off button: it takes the presses beside the panel.
    dialog->AddComponent<engine::Image>()->SetColor(kDim);
    // On the same object as the dimmed image, which covers the screen and gives the button its
    // area; the panel is a child and so is drawn over it.
    controller->BtnOff = dialog->AddComponent<engine::Button>();

    engine::Transform* panel = UiKit::Panel("MainPanel", dialog->transform(),
                                            Anchored({0.5f, 0.5f}, {0, 0}, {940, 1000}), UiKit::kPanel)
                                   ->transform();
    UiKit::ReadsAs(panel->gameObject(), engine::TextViewRole::Box);
    UiKit::Label("TxtTitle", panel, Anchored({0.5f, 1}, {0, -60}, {760, 90}), "Update Available", 56,
                 UiKit::kAccent, engine::TextAnchor::MiddleCenter, true);
    controller->BtnClose =
        UiKit::Button("BtnClose", panel, Anchored({1, 1}, {-30, -30}, {100, 100}), "X", UiKit::kMuted, 48);
    controller->TxtDescription =
        UiKit::Label("TxtDescription", panel, Anchored({0.5f, 1}, {0, -200}, {820, 180}), "", 40);
    controller->TxtVersion =
        UiKit::Label("TxtVersion", panel, Anchored({0.5f, 1}, {0, -400}, {820, 70}), "", 36, UiKit::kMuted);

    engine::Transform* bar =
        UiKit::Panel("ProgressBar", panel, Anchored({0.5f, 0.5f}, {0, -60}, {820, 40}), UiKit::kRow, false)
            ->transform();
    // Stretched over the whole bar and cut by its fill amount, not resized: at 0.5 it shows 410 of
    // the 820 units. It starts at 0, so the bar is empty when the dialog first opens.
    auto* progress = UiKit::Panel("Progress", bar, kStretch, UiKit::kAccent, false);
    progress->type = engine::Image::Type::Filled;
    progress->fillMethod = engine::Image::FillMethod::Horizontal;
    progress->SetFillAmount(0);
    controller->Progress = progress;
    controller->TxtProgress =
        UiKit::Label("TxtProgress", panel, Anchored({0.5f, 0.5f}, {0, -140}, {820, 70}), "", 36);

    controller->BtnUpdateNow = UiKit::Button("BtnUpdateNow", panel, Anchored({0.5f, 0}, {0, 80}, {560, 150}),
                                             "Update Now", UiKit::kAccent, 48);
    return controller;
}

}  // namespace

SplashController* SplashSceneBuilder::Build(engine::Transform* parent) {
    engine::BuildScope scope;
    engine::GameObject* screen = UiKit::Place("SplashScreen", parent, kStretch);
    screen->AddComponent<engine::Image>()->SetColor(UiKit::kBackground);
    UiKit::ReadsAs(screen, engine::TextViewRole::Screen);
    auto* splash = screen->AddComponent<SplashController>();

    // Position and size come from UiKit's shared constants, so a change there moves the logo here
    // too.
    auto* logo = UiKit::Panel("ImgLogo", screen->transform(),
                              Anchored({0.5f, 0.5f}, UiKit::kLogoPosition, UiKit::kLogoSize),
                              engine::Color::white(), false);
    logo->sprite = engine::Resources::Load<engine::Sprite>("splash_logo");
    // Fits the picture inside the given size without stretching it when its proportions differ.
    logo->preserveAspect = true;
    splash->ImgLogo = logo;

    splash->TxtAppVersion = UiKit::Label("TxtAppVersion", screen->transform(),
                                         Anchored({0.5f, 0}, {0, 80}, {700, 70}), "", 36, UiKit::kMuted);
    splash->DialogAutoUpdate = BuildUpdateDialog(screen->transform());
    return splash;
}
