/*
 * Holds fixed texts for room requests as compile-time views of literals, so using one allocates
 * nothing and depends on no initialization order.
 */
#pragma once
#include <string_view>

// Keys of hub room requests and the hub method names.
struct NetworkConstent {
    static constexpr std::string_view Lobby = "lobby";
    static constexpr std::string_view Method = "Method";
    // Starts in lower case, unlike "RoomId". OrderedMap compares keys exactly, so a lookup of
    // "RoomName" would not find this one.
    static constexpr std::string_view RoomName = "roomName";
    static constexpr std::string_view RoomOption = "roomOptions";
    static constexpr std::string_view PluginName = "Plugin";
    static constexpr std::string_view IsPublicRoom = "IsPublicRoom";
    static constexpr std::string_view RoomId = "RoomId";
    static constexpr std::string_view LobbyId = "LobbyId";
    static constexpr std::string_view Data = "Data";
    static constexpr std::string_view OnRequestEvent = "OnRequestEvent";
    static constexpr std::string_view ConnectUser = "ConnectUser";
    static constexpr std::string_view JoinRoom = "JoinRoom";
    // The text has a capital J that the constant's name lacks.
    static constexpr std::string_view RejoinRoom = "ReJoinRoom";
    static constexpr std::string_view LeaveRoom = "LeaveRoom";
    static constexpr std::string_view PublicBroadcast = "PublicBroadcast";
    // A message text, unlike the keys and method names above.
    static constexpr std::string_view ERROR_SERVER_ADDRESS_NOT_FOUND = "Invelid server address!";
};
