#include "engine/core/NetworkPump.h"

#include <utility>
#include <vector>

namespace engine {

namespace {
struct Entry {
    NetworkPump::Id id;
    std::function<void()> poll;
};
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
NetworkPump::Id s_nextId = 1;
}  // namespace

NetworkPump::Id NetworkPump::Add(std::function<void()> poll) {
    Id id = s_nextId++;
    Entries().push_back({id, std::move(poll)});
    return id;
}

void NetworkPump::Remove(Id id) {
    auto& entries = Entries();
    std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
}

void NetworkPump::PollAll() {
    // A poll may register or remove pumps; iterate over a snapshot.
    auto snapshot = Entries();
    for (auto& e : snapshot) e.poll();
}

}  // namespace engine
