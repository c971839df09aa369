#include "engine/core/NetworkPump.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

namespace {
struct Entry {
    NetworkPump::Id id;
    std::function<void()> poll;
    std::function<double()> due;
};
// Never destroyed: objects that the world destroys at exit remove their polls, and the world's
// own state may outlive a list made after it.
std::vector<Entry>& Entries() {
    static auto* entries = new std::vector<Entry>;
    return *entries;
}
NetworkPump::Id s_nextId = 1;
}  // namespace

NetworkPump::Id NetworkPump::Add(std::function<void()> poll, std::function<double()> due) {
    Id id = s_nextId++;
    Entries().push_back({id, std::move(poll), std::move(due)});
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

double NetworkPump::NextDue() {
    double next = kNever;
    for (const auto& e : Entries())
        if (e.due) next = std::min(next, e.due());
    return next;
}

}  // namespace engine
