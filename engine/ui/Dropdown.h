#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/image/Color.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Forward.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UnityEvent.h"

namespace engine {

// A drop-down list: shows its selected option in captionText and, when clicked while
// interactable, opens its options over everything else:
//   "Blocker"          under the root canvas, covering the screen; a click on it closes the list
//   "Dropdown List"    under the dropdown, just below it (above it when only that side has room
//                      for every option), no taller than the screen beside it allows; it masks
//                      and scrolls (ScrollRect, a wheel notch per row) its
//     "Content"          one row per option, scrolled to show the selected one:
//       "Item <i>: <text>"   a Toggle (on for the selected option) with a Text child "Item Label"
// The list is drawn in listColor and each row in itemColor; the labels take the caption's
// colour, font size, style and alignment, and its margins when the caption is the dropdown's
// own child, so that an option reads as it will in the caption.
// A click on an item selects that option and closes the list. The list is gone when the
// dropdown is disabled.
class Dropdown : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Dropdown)

public:
    struct OptionData {
        OptionData() = default;
        OptionData(std::string text) : text(std::move(text)) {}
        std::string text;
        std::shared_ptr<Sprite> image;
    };

    Dropdown() = default;
    Dropdown(const Dropdown&) = default;

    Ref<Text> captionText;
    Ref<Image> captionImage;
    Color listColor = Color::white();
    Color itemColor = Color::white();
    std::vector<OptionData> options;
    UnityEvent<int> onValueChanged;

    int value() const { return m_value; }
    // Clamps into the options, refreshes the caption and runs onValueChanged; nothing
    // happens when the value is the current one or there are no options.
    void SetValue(int value);
    void SetValueWithoutNotify(int value);
    // Shows the selected option (or nothing, with no options) in the caption.
    void RefreshShownValue();
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& added);

    void Show();
    void Hide();
    bool IsExpanded() const;
    // The open list ("Dropdown List"), or nullptr; a list closed in this frame is gone at once,
    // though its object waits for the frame's end.
    GameObject* openList() const { return m_open.list.Get(); }

    void OnPointerClick(PointerEventData& eventData) override;

protected:
    void OnDisable() override;

private:
    // The open list's objects; a copy of the dropdown starts closed.
    struct OpenList {
        OpenList() = default;
        OpenList(const OpenList&) {}
        OpenList& operator=(const OpenList&) { return *this; }
        WeakRef<GameObject> list;
        WeakRef<GameObject> blocker;
    };

    void Set(int value, bool notify);
    void OnSelectItem(int index);

    int m_value = 0;
    OpenList m_open;
};

}  // namespace engine
