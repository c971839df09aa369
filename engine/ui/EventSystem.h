#pragma once
#include <string>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/core/Vector.h"

namespace engine {

class Graphic;

// The pointer, as the test or the runner moves it. Points are screen pixels with the origin
// at the bottom-left. Each call is handled at once.
//
// A press hits the topmost raycast target under the point: layers (Canvas::Layers) from the
// top down, inside a layer the tree in reverse draw order (later siblings and children over
// earlier ones). Inactive objects, disabled graphics, graphics that are not raycast targets
// and everything under a CanvasGroup with blocksRaycasts off are passed over. A target that
// belongs to a widget that is not interactable still takes the press (it covers what lies
// beneath); the widget just does not react.
//
// From the target, the press goes to the nearest object up the parents with an enabled
// IPointerDownHandler (or else IPointerClickHandler); the release goes to that object; the
// click follows when the release lands where the same object handles clicks, or where the
// press was (the widget may have moved under a pointer that did not: a dialog sliding in). A
// press that moves dragThreshold() pixels or more becomes a drag (see IDragHandler) when
// there is something to drag, and is no click; a smaller wobble keeps it a click. Objects
// under a RectMask2D are hit only inside its rectangle.
class EventSystem {
public:
    // Pixels a press may move and still be a click, on the phone's screen.
    static constexpr float kDragThreshold = 10;
    // Where the screen is shown smaller (a desktop window), the same hand movement covers more
    // of its pixels: the runner sets the threshold in screen pixels; kDragThreshold by default.
    static void SetDragThreshold(float screenPixels);
    static float dragThreshold();

    static void PointerDown(Vector2 screenPoint);
    // The pressed pointer's move; without a press it does nothing.
    static void PointerMove(Vector2 screenPoint);
    static void PointerUp(Vector2 screenPoint);
    // Wheel notches at the point (y > 0: away from the user).
    static void Scroll(Vector2 screenPoint, Vector2 delta);
    // A press and a release at one point.
    static void Click(Vector2 screenPoint);
    // A click at the centre of the object's rectangle, when what is hit there is the object
    // or one of its children; otherwise no click at all, and false.
    static bool Click(const GameObject* object);

    // The topmost raycast target under the point, or nullptr.
    static Graphic* Raycast(Vector2 screenPoint);
    // Every raycast target under the point, topmost first.
    static std::vector<Graphic*> RaycastAll(Vector2 screenPoint);

    // Text entry for the focused InputField: appends `text`; Submit ends the edit.
    static void TypeText(const std::string& text);
    static void Submit();
};

}  // namespace engine
