/*
 * Builds the overlay canvas with the application's shared dialogs, loader, marquee and toast.
 * Build makes the root and its manager, then calls one helper for each of these parts; a helper
 * creates its objects under the canvas, wires them into a controller and returns it for the
 * manager to keep. Those parts start inactive, and their texts start empty apart from the "X" on
 * the close buttons. Sibling order matters throughout: covers and backgrounds are made before the
 * things that must lie over them.
 */
#include "scenes/ApplicationManagerBuilder.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/image/Resources.h"
#include "engine/image/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/UiKit.h"
#include "shell/ApplicationActionDialogManager.h"
#include "shell/ApplicationLoaderController.h"
#include "shell/ApplicationManager.h"
#include "shell/ApplicationNoticeDialogController.h"
#include "shell/ButtonPopController.h"
#include "shell/DataLoaderDialogController.h"
#include "shell/MarqueeNotificationController.h"
#include "shell/NativeShareController.h"
#include "shell/RootChecker.h"
#include "shell/Rotate.h"
#include "shell/ToastController.h"

namespace {

// Above every screen's canvas.
constexpr int kOverlaySortingOrder = 100;
// Shared by the dialogs, both loaders and the marquee strip, so a change shows in all of them.
constexpr engine::Color kDim{0, 0, 0, 0.6f};

// Buttons made here get the pop component; the full-screen off button from DimmedScreen is made
// separately and goes without it.
engine::Button* DialogButton(const std::string& name, engine::Transform* panel,
                             const UiKit::Placement& placement, const std::string& label,
                             engine::Color color) {
    engine::Button* button = UiKit::Button(name, panel, placement, label, color, 44);
    button->gameObject()->AddComponent<ButtonPopController>();
    return button;
}

// A dialog dims the screen and takes every press beside its panel; its off button covers the
// same area, so a press beside the panel dismisses the dialog when the off button is shown.
engine::Button* DimmedScreen(engine::Transform* dialog) {
    UiKit::Panel("Dim", dialog, UiKit::kStretch, kDim);
    // A separate image from the dimming one, so the off button can be hidden while the screen
    // stays dimmed. It is fully transparent, yet still gives the button a graphic that covers the
    // screen.
    engine::Image* cover = UiKit::Panel("BtnOff", dialog, UiKit::kStretch, engine::Color::clear());
    auto* button = cover->gameObject()->AddComponent<engine::Button>();
    button->targetGraphic = cover;
    return button;
}

// Hands the same object back so that it can wrap UiKit::Place. The helpers below call it before
// adding a controller, so each controller is added to an object that is already inactive.
engine::GameObject* Hidden(engine::GameObject* object) {
    object->SetActive(false);
    return object;
}

// Unlike the other dialogs, this one has nothing to wire: its controller is added without any
// references being set.
DataLoaderDialogController* BuildDataLoader(engine::Transform* canvas) {
    engine::GameObject* dialog = Hidden(UiKit::Place("DataLoaderDialog", canvas, UiKit::kStretch));
    UiKit::Panel("Dim", dialog->transform(), UiKit::kStretch, kDim);
    engine::Image* spinner =
        UiKit::Panel("Spinner", dialog->transform(), UiKit::Anchored({0.5f, 0.5f}, {0, 0}, {160, 160}),
                     UiKit::kAccent, false);
    spinner->type = engine::Image::Type::Filled;
    // The quarter left open makes the turning visible.
    spinner->SetFillAmount(0.75f);
    spinner->gameObject()->AddComponent<Rotate>();
    return dialog->AddComponent<DataLoaderDialogController>();
}

ApplicationLoaderController* BuildLoader(engine::Transform* canvas) {
    engine::GameObject* loader = Hidden(UiKit::Place("ApplicationLoader", canvas, UiKit::kStretch));
    UiKit::Panel("Dim", loader->transform(), UiKit::kStretch, kDim);
    auto* controller = loader->AddComponent<ApplicationLoaderController>();
    // Covers the whole screen, as the dimming panel beneath it does. The controller gets a
    // reference to it, so the two can be told apart and handled separately.
    controller->ImgBackground =
        UiKit::Panel("Background", loader->transform(), UiKit::kStretch, UiKit::kBackground);
    UiKit::ReadsAs(controller->ImgBackground->gameObject(), engine::TextViewRole::Screen);
    engine::Image* logo = UiKit::Panel("ImgLogo", loader->transform(),
                                       UiKit::Anchored({0.5f, 0.5f}, UiKit::kLogoPosition, UiKit::kLogoSize),
                                       engine::Color::white(), false);
    // The name goes without folder or extension; the picture is the one the resource generator
    // writes as splash_logo.png, so both names have to agree.
    logo->sprite = engine::Resources::Load<engine::Sprite>("splash_logo");
    // The picture is square and keeps that shape whatever proportions kLogoSize has.
    logo->preserveAspect = true;
    controller->ImgLogo = logo;
    controller->TxtLoader = UiKit::Label("TxtLoader", loader->transform(),
                                         UiKit::Anchored({0.5f, 0.5f}, {0, -200}, {900, 80}), "", 48);
    // The dots have a label of their own, so they can change without moving the centred text
    // above. Both rows are 80 high and placed 80 apart, so they meet without overlapping.
    controller->TxtDots =
        UiKit::Label("TxtDots", loader->transform(), UiKit::Anchored({0.5f, 0.5f}, {0, -280}, {300, 80}), "",
                     60, UiKit::kAccent, engine::TextAnchor::MiddleCenter, true);
    UiKit::ReadsAs(controller->TxtDots->gameObject(), engine::TextViewRole::Skip);
    return controller;
}

// Makes the centred box that a dialog's content goes into; the width is the same for each dialog
// and only the height varies. Call it after DimmedScreen, so that the panel lies over the off
// button and presses on the panel do not dismiss the dialog.
engine::RectTransform* DialogPanel(engine::Transform* dialog, float height) {
    engine::Image* panel = UiKit::Panel("MainPanel", dialog,
                                        UiKit::Anchored({0.5f, 0.5f}, {0, 0}, {960, height}), UiKit::kPanel);
    panel->shape = engine::Image::Shape::Rounded;
    UiKit::ReadsAs(panel->gameObject(), engine::TextViewRole::Box);
    // The cast is unchecked and relies on UiKit::Panel giving its objects a RectTransform.
    return static_cast<engine::RectTransform*>(panel->transform());
}

ApplicationActionDialogManager* BuildActionDialog(engine::Transform* canvas) {
    engine::GameObject* dialog = Hidden(UiKit::Place("ApplicationActionDialog", canvas, UiKit::kStretch));
    auto* controller = dialog->AddComponent<ApplicationActionDialogManager>();
    controller->BtnOff = DimmedScreen(dialog->transform());
    engine::RectTransform* panel = DialogPanel(dialog->transform(), 720);
    controller->MainPanel = panel;
    controller->TxtTitle = UiKit::Label("TxtTitle", panel, UiKit::TopBand(40, 90), "", 56, UiKit::kAccent,
                                        engine::TextAnchor::MiddleCenter, true);
    // The lower inset is 220 here against 60 in the notice dialog, because the button row takes up
    // the bottom of this panel.
    controller->TxtContent = UiKit::Label("TxtContent", panel, UiKit::Between(160, 220), "", 44);
    controller->BtnClose =
        DialogButton("BtnClose", panel, UiKit::Anchored({1, 1}, {-24, -24}, {96, 96}), "X", UiKit::kMuted);
    // The buttons shown sit centred side by side along the bottom: one in the middle, two evenly.
    engine::GameObject* buttons =
        UiKit::Place("Buttons", panel, UiKit::Anchored({0.5f, 0}, {0, 60}, {900, 120}));
    // Both buttons below are placed at the same spot, so without this group they would lie on top
    // of each other. Two of them take 2 × 390 = 780 of the row's 900, which leaves 120 for
    // spacing.
    buttons->AddComponent<engine::HorizontalLayoutGroup>(60.0f);
    UiKit::ReadsAs(buttons, engine::TextViewRole::Row);
    controller->BtnLeft = DialogButton("BtnLeft", buttons->transform(),
                                       UiKit::Anchored({0, 0.5f}, {0, 0}, {390, 120}), "", UiKit::kMuted);
    controller->BtnRight = DialogButton("BtnRight", buttons->transform(),
                                        UiKit::Anchored({0, 0.5f}, {0, 0}, {390, 120}), "", UiKit::kAccent);
    return controller;
}

// Differs from the action dialog in having a taller panel, a picture and no button row; it can be
// closed only by its close button or the off button.
ApplicationNoticeDialogController* BuildNoticeDialog(engine::Transform* canvas) {
    engine::GameObject* dialog = Hidden(UiKit::Place("ApplicationNoticeDialog", canvas, UiKit::kStretch));
    auto* controller = dialog->AddComponent<ApplicationNoticeDialogController>();
    controller->BtnOff = DimmedScreen(dialog->transform());
    engine::RectTransform* panel = DialogPanel(dialog->transform(), 1400);
    controller->MainPanel = panel;
    controller->TxtTitle = UiKit::Label("TxtTitle", panel, UiKit::TopBand(40, 90), "", 56, UiKit::kAccent,
                                        engine::TextAnchor::MiddleCenter, true);
    controller->TxtContent = UiKit::Label("TxtContent", panel, UiKit::Between(160, 60), "", 44);
    // The picture is given the same area as TxtContent, so the two would overlap if both were
    // shown.
    engine::Image* picture =
        UiKit::Panel("ImgContent", panel, UiKit::Between(160, 60), engine::Color::white(), false);
    picture->preserveAspect = true;
    controller->ImgContent = picture;
    controller->BtnClose =
        DialogButton("BtnClose", panel, UiKit::Anchored({1, 1}, {-24, -24}, {96, 96}), "X", UiKit::kMuted);
    return controller;
}

MarqueeNotificationController* BuildMarquee(engine::Transform* canvas) {
    engine::GameObject* strip = Hidden(UiKit::Place("Marquee", canvas, UiKit::TopBand(0, 90)));
    auto* background = strip->AddComponent<engine::Image>();
    background->SetColor(kDim);
    // The strip is only a display: with this off, its background does not take presses meant for
    // the screen beneath.
    background->raycastTarget = false;
    auto* controller = strip->AddComponent<MarqueeNotificationController>();
    // The text's right edge starts past the strip's right edge and travels to the left edge,
    // where the whole text has left the strip.
    engine::Text* text =
        UiKit::Label("TxtNotification", strip->transform(), UiKit::Anchored({1, 0.5f}, {0, 0}, {0, 90}), "",
                     44, engine::Color::white(), engine::TextAnchor::MiddleLeft);
    // The label is created with width 0 and takes its width from the text through this fitter. The
    // height is not fitted and stays 90.
    auto* fitter = text->gameObject()->AddComponent<engine::ContentSizeFitter>();
    fitter->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    // Switched off separately from the strip, so both have to be activated before the text can be
    // seen.
    text->gameObject()->SetActive(false);
    controller->TxtNotification = text;
    // A marker without size or graphic; only its position at the middle of the strip's left edge
    // matters.
    controller->MarqueeDestination = static_cast<engine::RectTransform*>(
        UiKit::Place("MarqueeDestination", strip->transform(), UiKit::Anchored({0, 0.5f}, {0, 0}, {0, 0}))
            ->transform());
    return controller;
}

ToastController* BuildToast(engine::Transform* canvas) {
    engine::GameObject* toast =
        Hidden(UiKit::Place("Toast", canvas, UiKit::Anchored({0.5f, 0}, {0, 240}, {960, 190})));
    // Light on the dark screens, so that it stands out from whatever it floats over.
    auto* background = toast->AddComponent<engine::Image>();
    background->SetColor(UiKit::kMuted);
    background->shape = engine::Image::Shape::Rounded;
    background->raycastTarget = false;
    // Covers the whole toast, label included, so that presses go through to the screen it floats
    // over; the background's own setting would not cover the label.
    toast->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    UiKit::ReadsAs(toast, engine::TextViewRole::Box);
    // The label stretches with the toast and is 48 narrower and 16 shorter: 912 × 174 inside 960 ×
    // 190, which leaves a border of 24 at the sides and 8 above and below.
    UiKit::Label("TxtToast", toast->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-48, -16}}, "", 36,
                 UiKit::kBackground);
    auto* controller = toast->AddComponent<ToastController>();
    // The controller is given its own object as the one to show and hide, and no reference to the
    // label.
    controller->goToast = toast;
    return controller;
}

}  // namespace

// Each call makes a new overlay with its own manager. The manager's references are set here one
// after another, so it is complete only when this returns.
ApplicationManager* ApplicationManagerBuilder::Build() {
    // Lives until the function returns, so the objects and components below are all made, and the
    // manager's fields all set, before it ends.
    engine::BuildScope scope;
    engine::GameObject* root = UiKit::Canvas("ApplicationManager", kOverlaySortingOrder);
    engine::Transform* canvas = root->transform();
    root->AddComponent<RootChecker>();
    auto* manager = root->AddComponent<ApplicationManager>();
    // The order of these calls is also the order of the parts under the canvas. The toast comes
    // after the dialogs so that it can lie over an open one; moving a line changes what covers
    // what.
    manager->DataLoaderDialog = BuildDataLoader(canvas);
    manager->ApplicationLoader = BuildLoader(canvas);
    manager->ApplicationActionDialog = BuildActionDialog(canvas);
    manager->ApplicationNoticeDialog = BuildNoticeDialog(canvas);
    manager->Marquee = BuildMarquee(canvas);
    manager->Toast = BuildToast(canvas);
    // The one part that is left active: it has no graphic, so it shows nothing and covers nothing
    // although it spans the screen.
    manager->ShareComponent =
        UiKit::Place("ShareComponent", canvas, UiKit::kStretch)->AddComponent<NativeShareController>();
    return manager;
}
