/*
 * Keeps one reader's value addresses sorted, so that each recent change is looked up by binary
 * search, and moves the reader's mark forward when none match.
 */
#include "engine/ui/ShownValues.h"

#include <algorithm>

namespace engine {

void ShownValues::Reading::Set(std::vector<const void*> values) {
    std::sort(values.begin(), values.end());
    m_values = std::move(values);
}

bool ShownValues::Reading::Unchanged() const {
    if (m_seen != version() && AnyChangedSince(m_seen, [this](const void* value) {
            return std::binary_search(m_values.begin(), m_values.end(), value);
        }))
        return false;
    Seen();
    return true;
}

}  // namespace engine
