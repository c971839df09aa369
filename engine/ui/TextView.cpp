/*
 * Turns the widgets under the root canvases into lines of text. Reader walks each tree depth first
 * and gathers Lines; LaidOut then aligns rows into tables and adds colour, and Render joins the
 * result with line feeds. A box goes through the same two steps on its own before its framed lines
 * join the rest. While an instance reads, Shown records the values that went into the view, and
 * Update renders again only when the hierarchy version or one of those values differs. Shown holds
 * plain pointers into the tree, so Update compares the hierarchy version before Same follows them.
 */
#include "engine/ui/TextView.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ShownValues.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextViewHint.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

// Affects colour alone: widths are counted on the bare text, and Append adds the escapes
// afterwards.
enum class Look { Plain, Bold, Button, Badge, On };

// A run of text in one look. A cell can hold several, such as a green [x] followed by a plain
// label.
struct Span {
    std::string text;
    Look look = Look::Plain;
};
using Cell = std::vector<Span>;

// A line of the view: cells (one, unless it is a row), or a line already laid out (a box's).
struct Line {
    // Empty on a line that is not a row means that laidOut is final, which is how LaidOut tells a
    // box's lines apart.
    std::vector<Cell> cells;
    bool row = false;
    std::string laidOut;
    // The width of laidOut on the screen, kept apart because its size() also counts colour escapes
    // and the extra bytes of UTF-8.
    size_t width = 0;
};

Line Single(Cell cell) {
    Line line;
    line.cells.push_back(std::move(cell));
    return line;
}

Line LaidOutLine(std::string text, size_t width) {
    Line line;
    line.laidOut = std::move(text);
    line.width = width;
    return line;
}

// Code points, which is how wide a terminal shows the text.
size_t Width(std::string_view text) {
    // UTF-8 continuation bytes look like 10xxxxxx and are left out, so each character counts once:
    // the two bytes C3 A9 of an accented e give 1.
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

size_t Width(const Cell& cell) {
    size_t width = 0;
    for (const Span& span : cell) width += Width(span.text);
    return width;
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    // For an empty or blank text substr would otherwise start at npos and throw.
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

// The label's text on one line: its line breaks read as spaces.
std::string OneLine(const Text& text) {
    std::string plain = text.supportRichText ? RichText::StripTags(text.text) : text.text;
    // Done before trimming, as Trimmed does not strip line feeds: a break at either end becomes a
    // space and is then cut off.
    std::replace(plain.begin(), plain.end(), '\n', ' ');
    return Trimmed(plain);
}

std::vector<std::string> Lines(const Text& text) {
    const std::string plain = text.supportRichText ? RichText::StripTags(text.text) : text.text;
    std::vector<std::string> lines;
    size_t start = 0;
    // A start equal to size() still gives a valid, empty piece, which is dropped; the last piece
    // sets start to size() + 1 and so ends the loop. "a\n\n b" gives "a" and "b".
    while (start <= plain.size()) {
        size_t end = plain.find('\n', start);
        if (end == std::string::npos) end = plain.size();
        if (std::string line = Trimmed(std::string_view(plain).substr(start, end - start)); !line.empty())
            lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The first enabled component of the type, passing over disabled ones before it; null when there
// is none.
template <class T>
T* Enabled(const GameObject& object) {
    for (T* component : object.GetComponents<T>())
        if (component->enabled()) return component;
    return nullptr;
}

const TextViewHint* Hint(const GameObject& object) {
    return Enabled<TextViewHint>(object);
}

bool Is(const GameObject& object, TextViewRole role) {
    const TextViewHint* hint = Hint(object);
    return hint && hint->role == role;
}

// A badge wins over the label's own font style, and plain italics get no look of their own.
Look TextLook(const Text& text, bool badge) {
    if (badge) return Look::Badge;
    return text.fontStyle == FontStyle::Bold || text.fontStyle == FontStyle::BoldAndItalic ? Look::Bold
                                                                                           : Look::Plain;
}

// Declared ahead because Reader::Frame lays out a box's lines while reading.
std::vector<Line> LaidOut(const std::vector<Line>& lines, bool colour);

}  // namespace

// What a view was made from, besides the tree's shape: each value it read, as it was then.
struct TextView::Shown {
    // Compared in order and with canvases that are not roots included, so a mere reordering of the
    // layers makes a new view.
    std::vector<Canvas*> layers;
    std::vector<std::pair<const Text*, std::string>> texts;
    std::vector<std::pair<const Toggle*, bool>> toggles;
    std::vector<std::pair<const Dropdown*, std::string>> dropdowns;
    std::vector<std::pair<const InputField*, std::string>> inputs;
    // Only whether the group hides its object: a fade from 1 to 0.5 leaves the view as it is,
    // while reaching 0 does not.
    std::vector<std::pair<const CanvasGroup*, bool>> groups;
    // Labels, toggles and text fields are compared only after one of those read changed.
    ShownValues::Reading values;

    // Run after reading has filled the lists. The addresses must be those that
    // ShownValues::Changed is given: a toggle reports itself, while a label is known by its text
    // member and not by the component.
    void Index() {
        std::vector<const void*> read;
        for (const auto& entry : texts) read.push_back(&entry.first->text);
        for (const auto& entry : toggles) read.push_back(entry.first);
        for (const auto& entry : inputs) read.push_back(entry.first);
        values.Set(std::move(read));
    }

    // Layers, drop-down lists and groups are compared on each call, because `values` does not
    // cover them and would report no change.
    bool Same() const {
        if (Canvas::Layers() != layers) return false;
        for (const auto& [dropdown, caption] : dropdowns)
            if (Caption(*dropdown) != caption) return false;
        for (const auto& [group, hidden] : groups)
            if ((group->alpha <= 0) != hidden) return false;
        if (values.Unchanged()) return true;
        for (const auto& [text, read] : texts)
            if (text->text != read) return false;
        for (const auto& [toggle, on] : toggles)
            if (toggle->isOn() != on) return false;
        for (const auto& [field, read] : inputs)
            if (field->text() != read) return false;
        // Reached when a change was counted but all read as before, such as a toggle flipped
        // twice, or more than 64 changes elsewhere. Marking them seen spares the next call the
        // same comparison.
        values.Seen();
        return true;
    }

    // A choice outside the options reads as an empty caption, so the view shows <>.
    static std::string Caption(const Dropdown& dropdown) {
        const int value = dropdown.value();
        return value >= 0 && value < static_cast<int>(dropdown.options.size()) ? dropdown.options[value].text
                                                                               : "";
    }
};

namespace {

// Gathers the lines of one block: the whole screen, or the inside of one box. With a null `shown`
// it reads the same way and records nothing.
class Reader {
public:
    Reader(bool colour, TextView::Shown* shown) : m_colour(colour), m_shown(shown) {}

    std::vector<Line> lines;

    void Read(const GameObject& object, bool badge = false) {
        // Stops the walk for all that lies under the object. Invisible has recorded the groups by
        // then, so the object's coming back into sight is noticed.
        if (!object.activeSelf() || Invisible(object)) return;
        const TextViewHint* hint = Hint(object);
        if (!hint) return Own(object, badge);
        switch (hint->role) {
            case TextViewRole::Skip:
                return;
            case TextViewRole::Screen:
                // Drops what this Reader gathered so far, lower layers included. Within a box only
                // the box's own lines go, as a box has its own Reader.
                lines.clear();
                return Own(object, badge);
            case TextViewRole::Row: {
                Line row;
                row.row = true;
                Cells(object, row.cells, badge);
                // A row without cells would come out of LaidOut as a blank line.
                if (!row.cells.empty()) lines.push_back(std::move(row));
                return;
            }
            case TextViewRole::Box: {
                // It shares m_shown, so that a change of a value inside the box also leads to a
                // new view.
                Reader inside(m_colour, m_shown);
                inside.Own(object, badge);
                Frame(inside.lines);
                return;
            }
            case TextViewRole::Badge:
                // Passed down to the labels at any depth; buttons, toggles and fields keep their
                // own looks.
                return Own(object, true);
        }
    }

private:
    bool Invisible(const GameObject& object) {
        bool invisible = false;
        // Goes on after a group that hides the object, so that every enabled group is recorded and
        // a later change in any of them is seen.
        for (CanvasGroup* group : object.GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            if (m_shown) m_shown->groups.emplace_back(group, group->alpha <= 0);
            invisible = invisible || group->alpha <= 0;
        }
        return invisible;
    }

    // Labels are read through here so that their text is recorded; one read directly could change
    // without the view being made again.
    const Text& Read(const Text& text) {
        if (m_shown) m_shown->texts.emplace_back(&text, text.text);
        return text;
    }

    // The label of a button: its labels under it, on one line.
    std::string Label(const GameObject& object) {
        std::string label;
        for (Text* text : object.GetComponentsInChildren<Text>()) {
            if (!text->enabled()) continue;
            // Read comes before the check for an empty line, so that a blank label which gets a
            // text later is noticed too.
            std::string line = OneLine(Read(*text));
            if (line.empty()) continue;
            if (!label.empty()) label += ' ';
            label += line;
        }
        return label;
    }

    // Both marks are three wide, so flipping a toggle moves nothing else on the line.
    Cell Mark(const Toggle& toggle) {
        if (m_shown) m_shown->toggles.emplace_back(&toggle, toggle.isOn());
        return {toggle.isOn() ? Span{"[x]", Look::On} : Span{"[ ]"}};
    }

    // The box's lines laid out on their own, framed.
    void Frame(const std::vector<Line>& content) {
        const std::vector<Line> inner = LaidOut(content, m_colour);
        size_t width = 0;
        for (const Line& line : inner) width = std::max(width, line.width);
        // Four wider than the longest line, for "| " and " |" around it: a box holding only "Ok"
        // has the rule +----+ and the line | Ok |. An empty box is two rules of +--+.
        std::string rule(width + 4, '-');
        rule.front() = rule.back() = '+';
        lines.push_back(LaidOutLine(rule, width + 4));
        for (const Line& line : inner) {
            std::string framed = "| " + line.laidOut;
            // Padded by the line's width and not by the length of its string, which escapes would
            // make too large.
            framed.append(width - line.width, ' ');
            framed += " |";
            lines.push_back(LaidOutLine(std::move(framed), width + 4));
        }
        lines.push_back(LaidOutLine(rule, width + 4));
    }

    // The object's widgets and labels, then its children's.
    void Own(const GameObject& object, bool badge) {
        // The first of button, toggle, field and list that applies ends the reading here, so
        // labels already used are not read again as lines. A button with no label text falls
        // through and its children are read.
        if (Enabled<Button>(object)) {
            if (std::string label = Label(object); !label.empty()) {
                lines.push_back(Single({{"[" + label + "]", Look::Button}}));
                return;
            }
        }
        if (auto* toggle = Enabled<Toggle>(object)) {
            Cell cell = Mark(*toggle);
            if (std::string label = Label(object); !label.empty()) cell.push_back({" " + label});
            lines.push_back(Single(std::move(cell)));
            return;
        }
        if (auto* field = Enabled<InputField>(object)) {
            if (m_shown) m_shown->inputs.emplace_back(field, field->text());
            lines.push_back(Single({{"[" + field->text() + "]"}}));
            return;
        }
        if (auto* dropdown = Enabled<Dropdown>(object)) {
            const std::string caption = TextView::Shown::Caption(*dropdown);
            if (m_shown) m_shown->dropdowns.emplace_back(dropdown, caption);
            lines.push_back(Single({{"<" + caption + ">", Look::Button}}));
            // Goes through Read, so hints and groups on the list apply. The drop-down's other
            // children are not read.
            if (GameObject* list = dropdown->openList()) Read(*list, badge);
            return;
        }
        if (auto* text = Enabled<Text>(object))
            for (std::string& line : Lines(Read(*text)))
                lines.push_back(Single({{std::move(line), TextLook(*text, badge)}}));
        // A label does not end the walk: its children follow it.
        for (const auto& child : object.children()) Read(*child, badge);
    }

    // A row's cells: its own toggle first, then what lies under it in order.
    void Cells(const GameObject& row, std::vector<Cell>& cells, bool badge) {
        if (auto* toggle = Enabled<Toggle>(row)) cells.push_back(Mark(*toggle));
        for (const auto& child : row.children()) ChildCells(*child, cells, badge);
    }

    void ChildCells(const GameObject& object, std::vector<Cell>& cells, bool badge) {
        // LaidOut joins only rows of as many cells into a table, so a row that lost a hidden
        // label's cell would break away from its neighbours.
        if (!object.activeSelf() || Invisible(object)) {
            // A hidden label keeps its place, so that the rows still line up.
            for (Text* text : object.GetComponentsInChildren<Text>(true))
                if (!Is(*text->gameObject(), TextViewRole::Skip)) cells.emplace_back();
            return;
        }
        if (Is(object, TextViewRole::Skip)) return;
        badge = badge || Is(object, TextViewRole::Badge);
        if (Enabled<Button>(object)) {
            if (std::string label = Label(object); !label.empty()) {
                cells.push_back({{"[" + label + "]", Look::Button}});
                return;
            }
        }
        // In a row a toggle is its mark alone; unlike in Own, labels under it are not read.
        if (auto* toggle = Enabled<Toggle>(object)) {
            cells.push_back(Mark(*toggle));
            return;
        }
        // An empty label still adds a cell, of width 0, which keeps the cells after it in their
        // columns.
        if (auto* text = Enabled<Text>(object))
            cells.push_back({{OneLine(Read(*text)), TextLook(*text, badge)}});
        for (const auto& child : object.children()) ChildCells(*child, cells, badge);
    }

    bool m_colour;
    TextView::Shown* m_shown;
};

// Null for a plain look, which Append takes as neither an escape nor a reset. Of the codes, 1 is
// bold, 7 reverse video, 32 green and 36 cyan.
const char* Escape(Look look) {
    switch (look) {
        case Look::Bold:
            return "\x1b[1m";
        case Look::Button:
            return "\x1b[1;36m";
        case Look::Badge:
            return "\x1b[1;7m";
        case Look::On:
            return "\x1b[32m";
        case Look::Plain:
            break;
    }
    return nullptr;
}

void Append(std::string& out, const Cell& cell, bool colour) {
    for (const Span& span : cell) {
        const char* escape = colour && !span.text.empty() ? Escape(span.look) : nullptr;
        if (escape) out += escape;
        out += span.text;
        // Reset after each span, so that the look does not run on into the padding or a box's
        // frame.
        if (escape) out += "\x1b[0m";
    }
}

// Each line as text, without its line feed; consecutive rows of as many cells line up in columns.
std::vector<Line> LaidOut(const std::vector<Line>& lines, bool colour) {
    std::vector<Line> out;
    for (size_t i = 0; i < lines.size();) {
        if (!lines[i].row) {
            if (lines[i].cells.empty()) {
                // Copied as it is, with its width, which lets boxes stand inside boxes.
                out.push_back(lines[i]);
            } else {
                std::string text;
                Append(text, lines[i].cells.front(), colour);
                out.push_back(LaidOutLine(std::move(text), Width(lines[i].cells.front())));
            }
            ++i;
            continue;
        }
        // A table: the rows that follow one another with as many cells.
        const size_t columns = lines[i].cells.size();
        // The row at i matches itself, so end passes i and the outer loop moves on.
        size_t end = i;
        std::vector<size_t> widths(columns, 0);
        for (; end < lines.size() && lines[end].row && lines[end].cells.size() == columns; ++end)
            for (size_t c = 0; c < columns; ++c) widths[c] = std::max(widths[c], Width(lines[end].cells[c]));
        for (; i < end; ++i) {
            Line line;
            const auto& cells = lines[i].cells;
            size_t pending = 0;  // spaces owed before the next cell with something in it
            bool first = true;
            // Rows {Ann, 7} and {Bo, 12} have widths 3 and 2. After "Ann" 2 spaces are owed,
            // giving "Ann  7"; after "Bo" 1 + 2 are owed, giving "Bo   12".
            for (size_t c = 0; c < cells.size(); ++c) {
                if (widths[c] == 0) continue;  // a column empty in every row takes no room
                if (!first) pending += 2;
                first = false;
                const size_t width = Width(cells[c]);
                if (width > 0) {
                    line.laidOut.append(pending, ' ');
                    line.width += pending;
                    Append(line.laidOut, cells[c], colour);
                    line.width += width;
                    pending = 0;
                }
                // Cannot go below zero, as widths[c] is the largest over these very rows. What is
                // still owed at the end of a row is dropped, so no line ends in padding.
                pending += widths[c] - width;
            }
            out.push_back(std::move(line));
        }
    }
    return out;
}

}  // namespace

std::string TextView::Render(bool colour) {
    return Render(colour, nullptr);
}

std::string TextView::Render(bool colour, Shown* shown) {
    Reader reader(colour, shown);
    const auto layers = Canvas::Layers();
    if (shown) shown->layers = layers;
    // One Reader serves all the layers, so that a Screen hint in a later one can hide those before
    // it.
    for (Canvas* canvas : layers)
        if (canvas->isRootCanvas()) reader.Read(*canvas->gameObject());
    std::string out;
    for (const Line& line : LaidOut(reader.lines, colour)) {
        out += line.laidOut;
        out += '\n';
    }
    return out;
}

TextView::TextView(bool colour) : m_colour(colour), m_shown(std::make_unique<Shown>()) {}
// Defined here, where Shown is complete, because the unique_ptr has to delete it.
TextView::~TextView() = default;

bool TextView::Update() {
    if (m_version == GameObject::hierarchyVersion() && m_shown->Same()) return false;
    *m_shown = Shown{};
    // The fresh Shown took its ShownValues version before this read, so a value that changes
    // during it still counts as changed.
    std::string view = Render(m_colour, m_shown.get());
    m_shown->Index();
    m_version = GameObject::hierarchyVersion();
    // Something read has changed but the text has not, as with a label that a Screen hides. The
    // new Shown is kept, so the next call compares with the current values.
    if (view == m_view) return false;
    m_view = std::move(view);
    return true;
}

}  // namespace engine
