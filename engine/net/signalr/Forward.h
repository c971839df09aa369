/*
 * Declares the hub types by name, sparing headers their definitions.
 */
#pragma once

namespace engine {

class HubConnection;
class Hub;
class HubValue;
struct HubMethodCall;
struct HubError;
enum class ConnectionStates;
enum class TransportTypes;

}  // namespace engine
