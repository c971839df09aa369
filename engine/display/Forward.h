#pragma once

namespace engine {

class Display;
class DisplayBackend;

}  // namespace engine
