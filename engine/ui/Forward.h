/*
 * Declares the UI types by name, so headers can refer to them by pointer or reference without
 * including their definitions. Using their members needs the full header.
 */
#pragma once
#include "engine/image/Forward.h"

namespace engine {

class BaseEventData;
class Button;
class Canvas;
class CanvasGroup;
class CanvasScaler;
class ContentSizeFitter;
class Dropdown;
class EventSystem;
class EventTrigger;
class Graphic;
class Image;
class Input;
class InputField;
class Material;
class PointerEventData;
class RectMask2D;
class RectTransform;
class Renderer;
class ScrollRect;
class Selectable;
class Text;
class TextView;
class Toggle;
class UIDump;
template <class... Args>
class UnityEvent;
class VerticalLayoutGroup;

}  // namespace engine
