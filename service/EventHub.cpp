/*
 * Serves the "Event" hub: connections announce a user, then join rooms, send events and broadcast
 * to their lobby. Each handler deciphers its argument with Read, looks up the caller's Member, and
 * sends enciphered records to the caller or to a group. ConnectUser must come first, since the
 * other handlers refuse a connection without a Member. Room membership is kept in m_members, in
 * m_rooms and in the connection groups; Enter and Leave change these together.
 */
#include "service/EventHub.h"

#include <charconv>

#include "net/wire/Actor.h"
#include "net/wire/BaseDataModel.h"
#include "net/wire/BroadcastDataModel.h"
#include "net/wire/Encrypt.h"
#include "net/wire/Json.h"
#include "net/wire/LobbyInfo.h"
#include "net/wire/Methods.h"
#include "net/wire/NetworkConstent.h"
#include "net/wire/RoomOptions.h"
#include "records/Broadcast.h"

namespace service {

using signalr::HubCall;
using signalr::HubOutcome;

namespace {

// The prefixes keep the two kinds of group apart: lobby "7" is "lobby:7" and room "7" is "room:7".
std::string LobbyGroup(const std::string& lobbyId) {
    return "lobby:" + lobbyId;
}
std::string RoomGroup(const std::string& roomId) {
    return "room:" + roomId;
}

std::string Text(const wire::OrderedMap<std::string>& map, std::string_view key) {
    const std::string* value = map.Get(key);
    return value ? *value : std::string();
}

}  // namespace

EventHub::EventHub(Store& store, const Settings& settings, LogSink log)
    : Hub("Event"),
      m_store(store),
      m_key(settings.GameServerKey),
      m_brand(settings.BrandName),
      m_log(std::move(log)) {
    On(NetworkConstent::ConnectUser, 1, [this](HubCall& c, const auto& a) { return ConnectUser(c, a); });
    On(NetworkConstent::OnRequestEvent, 1,
       [this](HubCall& c, const auto& a) { return OnRequestEvent(c, a); });
    On(NetworkConstent::JoinRoom, 1, [this](HubCall& c, const auto& a) { return JoinRoom(c, a); });
    On(NetworkConstent::RejoinRoom, 1, [this](HubCall& c, const auto& a) { return ReJoinRoom(c, a); });
    On(NetworkConstent::LeaveRoom, 1, [this](HubCall& c, const auto& a) { return LeaveRoom(c, a); });
    On(NetworkConstent::PublicBroadcast, 1,
       [this](HubCall& c, const auto& a) { return PublicBroadcast(c, a); });
}

void EventHub::OnDisconnected(const std::string& connectionId, bool) {
    auto it = m_members.find(connectionId);
    if (it == m_members.end()) return;
    // Leave needs the member's record to find the room, so it runs before the record is erased.
    Leave(connectionId, it->second);
    m_members.erase(it);
}

// A user with several connections appears once, as the result is a set.
std::set<std::int64_t> EventHub::ConnectedUsers() const {
    std::set<std::int64_t> users;
    for (const auto& [connectionId, member] : m_members) users.insert(member.userId);
    return users;
}

void EventHub::AnnounceResults(const std::vector<MarketView>& markets, const Follows& follows) {
    // The figures are everyone's; only whether the user follows the market is their own.
    for (const auto& [connectionId, member] : m_members) {
        // A user missing from follows is sent nothing; one present with an empty set gets every
        // market, with IsSubscribe false.
        auto followed = follows.find(member.userId);
        if (followed == follows.end()) continue;
        // Taken by value, since IsSubscribe is changed for each recipient.
        for (MarketView view : markets) {
            view.IsSubscribe = followed->second.count(view.market.Id) > 0;
            BroadcastDataModel broadcast;
            broadcast.LobbyId = member.lobbyId;
            broadcast.Method = std::string(Broadcast::MARKET_RESULT);
            broadcast.Data = wire::ToJsonValue(ToMarketModel(view, member.userId));
            Push(connectionId, "OnPublicBroadcast", broadcast);
        }
    }
}

// Turns a call's argument into a record in three steps: check for text, decipher, deserialize. The
// first that fails is logged and gives nothing, and the handlers then return without answering the
// caller. args must hold at least one element.
template <class T>
std::optional<T> EventHub::Read(const boost::json::array& args, std::string_view method) {
    if (!args[0].is_string()) {
        m_log("hub call " + std::string(method) + " dropped: its argument is not a text");
        return std::nullopt;
    }
    auto plain = Encrypt::ToDecrypt(std::string_view(args[0].get_string()), m_key);
    if (!plain) {
        m_log("hub call " + std::string(method) +
              " dropped: its argument does not decipher under the game-server key");
        return std::nullopt;
    }
    auto record = wire::Deserialize<T>(*plain);
    if (!record) {
        m_log("hub call " + std::string(method) + " dropped: " + record.Error());
        return std::nullopt;
    }
    return std::move(*record);
}

template <class T>
void EventHub::Push(const std::string& connectionId, std::string_view method, const T& record) {
    // The record travels as one enciphered JSON string; if it cannot be enciphered, nothing is
    // sent.
    auto cipher = Encrypt::ToEncrypt(wire::Serialize(record), m_key);
    if (cipher) Clients().Client(connectionId, method, boost::json::array{boost::json::string(*cipher)});
}

template <class T>
void EventHub::PushToGroup(const std::string& group, std::string_view method, const T& record) {
    auto cipher = Encrypt::ToEncrypt(wire::Serialize(record), m_key);
    if (cipher) Clients().Group(group, method, boost::json::array{boost::json::string(*cipher)});
}

// The pointer leads into m_members and is null until ConnectUser has accepted the connection.
EventHub::Member* EventHub::Connected(const std::string& connectionId) {
    auto it = m_members.find(connectionId);
    return it == m_members.end() ? nullptr : &it->second;
}

// Ties the connection to a stored user and puts it in the lobby named by the brand. A repeated
// call for a known user starts afresh: the earlier room and lobby are left first.
HubOutcome EventHub::ConnectUser(HubCall& call, const boost::json::array& args) {
    auto actor = Read<Actor>(args, NetworkConstent::ConnectUser);
    if (!actor) return HubOutcome::Void();
    std::int64_t id = 0;
    const std::string userId = actor->UserId.value_or("");
    // The whole text must be a number: "12" is looked up, while "", "12a" and a value too large
    // for 64 bits count as an unknown user.
    auto [end, ec] = std::from_chars(userId.data(), userId.data() + userId.size(), id);
    auto user =
        ec == std::errc() && end == userId.data() + userId.size() ? m_store.FindUser(id) : std::nullopt;
    if (!user) {
        Push(call.ConnectionId, "OnConnectUserFailed", LobbyInfo{std::string("Unknown user."), std::nullopt});
        return HubOutcome::Void();
    }
    // Done before the record is overwritten below, as the old roomId is needed to take the
    // connection out of that room.
    if (Member* previous = Connected(call.ConnectionId)) {
        Leave(call.ConnectionId, *previous);
        Clients().RemoveFromGroup(call.ConnectionId, LobbyGroup(previous->lobbyId));
    }
    m_members[call.ConnectionId] = Member{user->Id, m_brand, {}};
    Clients().AddToGroup(call.ConnectionId, LobbyGroup(m_brand));
    Push(call.ConnectionId, "OnConnectUser", LobbyInfo{std::string("User connected."), m_brand});
    return HubOutcome::Void();
}

HubOutcome EventHub::OnRequestEvent(HubCall& call, const boost::json::array& args) {
    auto request = Read<BaseDataModel>(args, NetworkConstent::OnRequestEvent);
    if (!request) return HubOutcome::Void();
    // The reply echoes the request with only Status and Message replaced; Message is cleared on
    // success.
    BaseDataModel reply = *request;
    Member* member = Connected(call.ConnectionId);
    reply.Status = member != nullptr;
    reply.Message = member ? std::nullopt : std::optional<std::string>("Connect the user first.");
    // A room event goes to everyone in the sender's room; anything else answers the sender.
    if (member && request->Type == RequestType::EVENT && !member->roomId.empty() &&
        request->RoomId.value_or("") == member->roomId) {
        PushToGroup(RoomGroup(member->roomId), "EventResponse", reply);
    } else {
        Push(call.ConnectionId, "EventResponse", reply);
    }
    return HubOutcome::Void();
}

// Places the caller in a room by one of four operations. JoinOrCreateRoom and JoinRandomRoom read
// the lobby from Lobby, while JoinRoom and SwitchRoom read it from LobbyId. Only JoinRoom can fail
// for want of a room; the others create one.
HubOutcome EventHub::JoinRoom(HubCall& call, const boost::json::array& args) {
    auto request = Read<TextMap>(args, NetworkConstent::JoinRoom);
    if (!request) return HubOutcome::Void();
    Member* member = Connected(call.ConnectionId);
    std::string lobbyId = Text(*request, NetworkConstent::LobbyId);
    std::string roomId = Text(*request, NetworkConstent::RoomId);
    if (!member) {
        Push(call.ConnectionId, "OnRoomJoinFailed", Info(lobbyId, roomId, "Connect the user first."));
        return HubOutcome::Void();
    }
    auto operation = wire::ParseEnum<Methods>(Text(*request, NetworkConstent::Method));
    if (operation == Methods::JoinOrCreateRoom || operation == Methods::JoinRandomRoom) {
        std::string lobby = Text(*request, NetworkConstent::Lobby);
        if (lobby.empty()) lobby = member->lobbyId;
        std::string name = Text(*request, NetworkConstent::RoomName);
        std::optional<std::string> target;
        if (operation == Methods::JoinOrCreateRoom) {
            for (const auto& [id, room] : m_rooms) {
                // A nameless request matches no room and so gets a new one. Full rooms are passed
                // over, so two rooms of one lobby can share a name.
                if (room.lobbyId == lobby && room.name == name && !name.empty() && HasSpace(room))
                    target = id;
            }
        } else {
            // The caller's present room is excluded, so a random join moves to another room, or to
            // a new one if no other is open.
            target = OpenRoomIn(lobby, member->roomId);
        }
        std::string joined = target ? *target : CreateRoom(lobby, name, *request);
        Enter(call.ConnectionId, *member, joined);
        Push(call.ConnectionId, "OnRoomJoined", Info(lobby, joined, "Joined room."));
    } else if (operation == Methods::JoinRoom) {
        // Id and lobby must both match, and an empty lobby id is not replaced by the member's own.
        // A caller already inside a full room is let through; Enter then changes nothing.
        auto room = m_rooms.find(roomId);
        if (room == m_rooms.end() || room->second.lobbyId != lobbyId) {
            Push(call.ConnectionId, "OnRoomJoinFailed", Info(lobbyId, roomId, "No such room."));
        } else if (!HasSpace(room->second) && !room->second.members.count(call.ConnectionId)) {
            Push(call.ConnectionId, "OnRoomJoinFailed", Info(lobbyId, roomId, "The room is full."));
        } else {
            Enter(call.ConnectionId, *member, roomId);
            Push(call.ConnectionId, "OnRoomJoined", Info(lobbyId, roomId, "Joined room."));
        }
    } else if (operation == Methods::SwitchRoom) {
        std::string lobby = lobbyId.empty() ? member->lobbyId : lobbyId;
        auto target = OpenRoomIn(lobby, member->roomId);
        // The new room has no name, so JoinOrCreateRoom will not find it; random joins and
        // switches can, if it is public.
        std::string joined = target ? *target : CreateRoom(lobby, {}, *request);
        Enter(call.ConnectionId, *member, joined);
        Push(call.ConnectionId, "OnSwitchRoom", Info(lobby, joined, "Switched room."));
    } else {
        Push(call.ConnectionId, "OnRoomJoinFailed", Info(lobbyId, roomId, "Unknown room operation."));
    }
    return HubOutcome::Void();
}

HubOutcome EventHub::ReJoinRoom(HubCall& call, const boost::json::array& args) {
    auto request = Read<TextMap>(args, NetworkConstent::RejoinRoom);
    if (!request) return HubOutcome::Void();
    Member* member = Connected(call.ConnectionId);
    std::string lobbyId = Text(*request, NetworkConstent::LobbyId);
    std::string roomId = Text(*request, NetworkConstent::RoomId);
    auto room = m_rooms.find(roomId);
    // The order matters: the room is read only once the lookup is known to have succeeded.
    if (!member || room == m_rooms.end() || room->second.lobbyId != lobbyId ||
        (!HasSpace(room->second) && !room->second.members.count(call.ConnectionId))) {
        Push(call.ConnectionId, "OnRoomJoinFailed",
             Info(lobbyId, roomId, member ? "The room is gone or full." : "Connect the user first."));
        return HubOutcome::Void();
    }
    Enter(call.ConnectionId, *member, roomId);
    Push(call.ConnectionId, "OnRoomJoined", Info(lobbyId, roomId, "Joined room."));
    return HubOutcome::Void();
}

HubOutcome EventHub::LeaveRoom(HubCall& call, const boost::json::array& args) {
    auto request = Read<TextMap>(args, NetworkConstent::LeaveRoom);
    if (!request) return HubOutcome::Void();
    std::string lobbyId = Text(*request, NetworkConstent::LobbyId);
    std::string roomId = Text(*request, NetworkConstent::RoomId);
    Member* member = Connected(call.ConnectionId);
    // Only the room the member is really in can be left. The lobby id is echoed, not compared.
    bool inRoom = member && !roomId.empty() && member->roomId == roomId;
    if (inRoom) Leave(call.ConnectionId, *member);
    Push(call.ConnectionId, "OnLeaveRoom",
         Info(lobbyId, roomId, inRoom ? "Left room." : "Not in that room."));
    return HubOutcome::Void();
}

HubOutcome EventHub::PublicBroadcast(HubCall& call, const boost::json::array& args) {
    auto broadcast = Read<BroadcastDataModel>(args, NetworkConstent::PublicBroadcast);
    if (!broadcast) return HubOutcome::Void();
    Member* member = Connected(call.ConnectionId);
    if (!member) {
        m_log("hub call PublicBroadcast dropped: the sender has connected no user");
        return HubOutcome::Void();
    }
    // The lobby is the sender's own, whatever the broadcast claims.
    broadcast->LobbyId = member->lobbyId;
    PushToGroup(LobbyGroup(member->lobbyId), "OnPublicBroadcast", *broadcast);
    return HubOutcome::Void();
}

std::string EventHub::CreateRoom(const std::string& lobbyId, const std::string& name,
                                 const TextMap& request) {
    Room room;
    room.lobbyId = lobbyId;
    room.name = name;
    // Anything but the exact text "False" makes the room public, a missing key included.
    room.isPublic = Text(request, NetworkConstent::IsPublicRoom) != "False";
    // The text must parse and must not be null; otherwise maxPlayers keeps its default.
    if (auto options =
            wire::Deserialize<std::optional<RoomOptions>>(Text(request, NetworkConstent::RoomOption));
        options && *options) {
        // A negative limit becomes 0, which HasSpace takes as no limit.
        room.maxPlayers = std::max(0, (*options)->MaxPlayers);
    }
    // The count is not lowered when a room is erased, so an old id does not come to name a new
    // room.
    std::string id = std::to_string(++m_roomCount);
    m_rooms.emplace(id, std::move(room));
    return id;
}

// Returns the first public room with space in the order of m_rooms; private ones are reached by
// name or id only.
std::optional<std::string> EventHub::OpenRoomIn(const std::string& lobbyId, const std::string& except) const {
    for (const auto& [id, room] : m_rooms) {
        if (id != except && room.lobbyId == lobbyId && room.isPublic && HasSpace(room)) return id;
    }
    return std::nullopt;
}

// With maxPlayers 2, one member leaves space and two do not.
bool EventHub::HasSpace(const Room& room) const {
    return room.maxPlayers == 0 || static_cast<int>(room.members.size()) < room.maxPlayers;
}

// Moves a member into a room that must exist already, since the lookup by [] would make a blank
// one. Space is for the caller to check.
void EventHub::Enter(const std::string& connectionId, Member& member, const std::string& roomId) {
    // Without this, a sole member re-entering would have Leave erase the room, and the lookup
    // below would remake it without its lobby, name or limit.
    if (member.roomId == roomId) return;
    Leave(connectionId, member);
    m_rooms[roomId].members.insert(connectionId);
    member.roomId = roomId;
    Clients().AddToGroup(connectionId, RoomGroup(roomId));
}

void EventHub::Leave(const std::string& connectionId, Member& member) {
    if (member.roomId.empty()) return;
    auto room = m_rooms.find(member.roomId);
    if (room != m_rooms.end()) {
        room->second.members.erase(connectionId);
        if (room->second.members.empty()) m_rooms.erase(room);
    }
    // The group name is built from roomId, so that is cleared last.
    Clients().RemoveFromGroup(connectionId, RoomGroup(member.roomId));
    member.roomId.clear();
}

RoomInfo EventHub::Info(const std::string& lobbyId, const std::string& roomId, std::string message) const {
    RoomInfo info;
    info.Msg = std::move(message);
    // An empty id is left unset in the record.
    if (!lobbyId.empty()) info.LobbyId = lobbyId;
    if (!roomId.empty()) info.RoomId = roomId;
    return info;
}

}  // namespace service
