#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wire {

// A map from text keys that keeps insertion order: a dictionary's members go on the wire in the
// order they were added. Lookups are linear, which suits the handful of keys a request carries.
template <class V>
class OrderedMap {
public:
    using value_type = std::pair<std::string, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries) {
        for (const value_type& e : entries) (*this)[e.first] = e.second;
    }

    // The value under key, appended default-constructed when missing.
    V& operator[](std::string_view key) {
        if (auto it = find(key); it != end()) return it->second;
        m_entries.emplace_back(std::string(key), V{});
        return m_entries.back().second;
    }
    iterator find(std::string_view key) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->first == key) return it;
        return m_entries.end();
    }
    const_iterator find(std::string_view key) const {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->first == key) return it;
        return m_entries.end();
    }
    bool contains(std::string_view key) const { return find(key) != end(); }
    const V* Get(std::string_view key) const {
        auto it = find(key);
        return it == end() ? nullptr : &it->second;
    }
    bool Remove(std::string_view key) {
        auto it = find(key);
        if (it == end()) return false;
        m_entries.erase(it);
        return true;
    }
    void clear() { m_entries.clear(); }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    bool operator==(const OrderedMap&) const = default;

private:
    std::vector<value_type> m_entries;
};

}  // namespace wire
