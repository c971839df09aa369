#pragma once
#include <boost/json/array.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "net/wire/OrderedMap.h"
#include "net/wire/RoomInfo.h"
#include "service/Log.h"
#include "service/MarketBook.h"
#include "service/Settings.h"
#include "service/Store.h"
#include "service/signalr/Hub.h"

namespace service {

// The hub "Event". Every argument and every push is one text enciphered under the
// game-server key. A user is connected into the brand's lobby; rooms live in memory while
// they have members. A call whose argument does not decipher is dropped and logged; the
// connection stays up. Declared results are announced to every connected user as public
// broadcasts.
class EventHub : public signalr::Hub {
public:
    using Follows = std::map<std::int64_t, std::set<std::int64_t>>;  // user id -> market ids

    EventHub(Store& store, const Settings& settings, LogSink log);

    void OnDisconnected(const std::string& connectionId, bool stopCalled) override;

    // The users connected now: whose follows an announcement needs.
    std::set<std::int64_t> ConnectedUsers() const;
    // Tells every connected user in `follows` of these markets' results: one "OnPublicBroadcast"
    // per market whose Method is "market-result" and whose Data is the market as "market-list"
    // gives it to that user. The figures and follows are read beforehand, off the hub's thread;
    // a user who connected since is told by their next market list instead.
    void AnnounceResults(const std::vector<MarketView>& markets, const Follows& follows);

private:
    struct Member {
        std::int64_t userId = 0;
        std::string lobbyId;
        std::string roomId;
    };
    struct Room {
        std::string lobbyId;
        std::string name;
        bool isPublic = true;
        int maxPlayers = 0;  // 0: no limit
        std::set<std::string> members;
    };
    using TextMap = wire::OrderedMap<std::string>;

    signalr::HubOutcome ConnectUser(signalr::HubCall& call, const boost::json::array& args);
    signalr::HubOutcome OnRequestEvent(signalr::HubCall& call, const boost::json::array& args);
    signalr::HubOutcome JoinRoom(signalr::HubCall& call, const boost::json::array& args);
    signalr::HubOutcome ReJoinRoom(signalr::HubCall& call, const boost::json::array& args);
    signalr::HubOutcome LeaveRoom(signalr::HubCall& call, const boost::json::array& args);
    signalr::HubOutcome PublicBroadcast(signalr::HubCall& call, const boost::json::array& args);

    // The record in the call's one enciphered argument, or nothing (logged) when there is none.
    template <class T>
    std::optional<T> Read(const boost::json::array& args, std::string_view method);
    template <class T>
    void Push(const std::string& connectionId, std::string_view method, const T& record);
    template <class T>
    void PushToGroup(const std::string& group, std::string_view method, const T& record);

    Member* Connected(const std::string& connectionId);
    std::string CreateRoom(const std::string& lobbyId, const std::string& name, const TextMap& request);
    std::optional<std::string> OpenRoomIn(const std::string& lobbyId, const std::string& except) const;
    bool HasSpace(const Room& room) const;
    void Enter(const std::string& connectionId, Member& member, const std::string& roomId);
    void Leave(const std::string& connectionId, Member& member);
    RoomInfo Info(const std::string& lobbyId, const std::string& roomId, std::string message) const;

    Store& m_store;
    std::string m_key;
    std::string m_brand;
    LogSink m_log;
    std::unordered_map<std::string, Member> m_members;
    std::map<std::string, Room> m_rooms;
    std::uint64_t m_roomCount = 0;
};

}  // namespace service
