#pragma once

class ApplicationManager;

// The application manager's object, as the start-up scene holds it: a root object carrying the
// overlay canvas (drawn above every screen), the manager and the device-integrity check, with
// the overlays below it, each assigned to its field of the manager and laid out for a
// 1080x2340 portrait canvas:
//   DataLoaderDialog          a dimmed screen with a turning spinner (inactive)
//   ApplicationLoader         a full-screen loader: logo, message, dots (inactive)
//   ApplicationActionDialog   a dimmed screen that takes presses, BtnOff over it (a press beside
//                             the panel), "MainPanel" with title, text, BtnClose, and BtnLeft
//                             and BtnRight centred side by side in "Buttons" (inactive)
//   ApplicationNoticeDialog   the same with a picture and without action buttons (inactive)
//   Marquee                   a strip at the top; its text enters at the right edge and leaves
//                             past "MarqueeDestination" at the left edge (inactive)
//   Toast                     the toast template near the bottom, cloned for every toast (inactive)
//   ShareComponent            the share component
class ApplicationManagerBuilder {
public:
    // Builds the object as a root of the active scene; the components wake once it is built
    // (inside the caller's build scope, if there is one). Returns the manager.
    static ApplicationManager* Build();
};
