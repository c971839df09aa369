#pragma once

namespace engine {

class FrameBuffer;
class Painter;
class UIRenderer;

}  // namespace engine
