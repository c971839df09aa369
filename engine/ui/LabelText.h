/*
 * Holds a label's string and reports a change of what is shown whenever its value really changes.
 * The string and literal assignments, appending and clearing all end in the one assignment that
 * takes a std::string, which compares before it stores and calls ShownValues::Changed. The rest
 * only reads, giving either a copy or a reference or view into the held string.
 */
#pragma once
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/ui/ShownValues.h"

namespace engine {

// The text of a label (Text::text): reads as the std::string it holds, and assigning a
// different one counts as a change of what is shown (ShownValues). It changes only by
// assignment, so that no change goes uncounted.
//
//     label->text = "45";
//     if (label->text == "45" && !label->text.empty()) ...
//     std::string copy = label->text;
class LabelText {
public:
    LabelText() = default;
    explicit LabelText(std::string text) : m_text(std::move(text)) {}
    explicit LabelText(const char* text) : m_text(text) {}
    // Construction, copying included, reports nothing; only an assignment to an existing label
    // does.
    LabelText(const LabelText&) = default;

    // Written out because a defaulted copy assignment would replace m_text without reporting it.
    LabelText& operator=(const LabelText& other) { return *this = other.m_text; }
    // Taking the text by value makes a copy before m_text is touched, so a label can be assigned
    // from its own string. Assigning "45" over "45" stores and reports nothing.
    LabelText& operator=(std::string text) {
        if (text != m_text) {
            m_text = std::move(text);
            ShownValues::Changed(this);
        }
        return *this;
    }
    LabelText& operator=(const char* text) { return *this = std::string(text); }
    // The joined string is built first and then assigned, so `more` may be a view into this label,
    // and appending an empty string reports nothing.
    LabelText& operator+=(std::string_view more) { return *this = m_text + std::string(more); }
    void clear() { *this = std::string(); }

    const std::string& str() const { return m_text; }
    // References, views and pointers into the text hold only until the next assignment that
    // changes it; take a std::string copy to keep the value longer.
    operator const std::string&() const { return m_text; }
    operator std::string_view() const { return m_text; }

    bool empty() const { return m_text.empty(); }
    std::size_t size() const { return m_text.size(); }
    const char* data() const { return m_text.data(); }
    const char* c_str() const { return m_text.c_str(); }
    std::size_t find(std::string_view part, std::size_t from = 0) const { return m_text.find(part, from); }
    std::size_t find(char c, std::size_t from = 0) const { return m_text.find(c, from); }
    std::size_t rfind(std::string_view part, std::size_t from = std::string::npos) const {
        return m_text.rfind(part, from);
    }
    bool starts_with(std::string_view part) const { return m_text.starts_with(part); }
    bool ends_with(std::string_view part) const { return m_text.ends_with(part); }
    // As with std::string, a `from` beyond the end throws std::out_of_range, while a `count` that
    // runs past it is cut short.
    std::string substr(std::size_t from = 0, std::size_t count = std::string::npos) const {
        return m_text.substr(from, count);
    }

    friend bool operator==(const LabelText& a, const LabelText& b) { return a.m_text == b.m_text; }
    friend bool operator==(const LabelText& a, std::string_view b) { return a.m_text == b; }
    friend bool operator==(const LabelText& a, const char* b) { return a.m_text == b; }
    friend bool operator==(const LabelText& a, const std::string& b) { return a.m_text == b; }
    friend std::string operator+(const LabelText& a, std::string_view b) { return a.m_text + std::string(b); }
    friend std::string operator+(std::string_view a, const LabelText& b) { return std::string(a) + b.m_text; }
    friend std::ostream& operator<<(std::ostream& out, const LabelText& text);

private:
    std::string m_text;
};

}  // namespace engine
