#pragma once

namespace engine {

class Window;
class WindowInput;
class WindowLayout;

}  // namespace engine
