#pragma once
#include <boost/json/array.hpp>
#include <string>
#include <string_view>

namespace service::signalr {

// What a hub can do to connections: call client methods on one, on a group or on all of
// them, and manage its groups. Groups belong to the hub: two hubs may use the same group
// name without meeting. Calls to connections that are gone are dropped.
class HubClients {
public:
    virtual ~HubClients() = default;

    virtual void Client(const std::string& connectionId, std::string_view method,
                        boost::json::array args) = 0;
    virtual void Group(std::string_view group, std::string_view method, boost::json::array args) = 0;
    virtual void All(std::string_view method, boost::json::array args) = 0;

    virtual void AddToGroup(const std::string& connectionId, std::string_view group) = 0;
    virtual void RemoveFromGroup(const std::string& connectionId, std::string_view group) = 0;
};

}  // namespace service::signalr
