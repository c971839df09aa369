#pragma once

namespace engine {

class Display;
class DisplayBackend;
class RenderedDisplay;

}  // namespace engine
