/*
 * Declares the image types by name, for headers that need no definitions.
 */
#pragma once

namespace engine {

struct Color;
struct Color32;
enum class TextureFormat;
class Texture2D;
class Sprite;
class ColorUtility;
class Resources;
class ScreenCapture;

}  // namespace engine
