/*
 * Lets headers name these networking types without including their definitions.
 */
#pragma once

namespace engine {

class IoContext;
class FrameDeadline;
class WebSocket;
enum class WebSocketState;
struct UrlParts;

}  // namespace engine
