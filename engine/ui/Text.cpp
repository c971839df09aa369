/*
 * Measures a label by handing its text, size and tag setting to RichText, and streams a LabelText
 * through its str().
 */
#include "engine/ui/Text.h"

#include <ostream>

#include "engine/ui/RichText.h"

namespace engine {

std::ostream& operator<<(std::ostream& out, const LabelText& text) {
    return out << text.str();
}

float Text::preferredWidth() const {
    return RichText::MeasureWidth(text, fontSize, supportRichText);
}

float Text::preferredHeight() const {
    return RichText::MeasureHeight(text, fontSize, lineSpacing, supportRichText);
}

}  // namespace engine
