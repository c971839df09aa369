#pragma once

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
class RectTransform;
class Renderer;
class Selectable;
class Sprite;
class Text;
class Texture2D;
class Toggle;
class UIDump;
template <class... Args>
class UnityEvent;

}  // namespace engine
