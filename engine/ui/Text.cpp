#include "engine/ui/Text.h"

#include "engine/ui/RichText.h"

namespace engine {

float Text::preferredWidth() const {
    return RichText::MeasureWidth(text, fontSize, supportRichText);
}

float Text::preferredHeight() const {
    return RichText::MeasureHeight(text, fontSize, lineSpacing, supportRichText);
}

}  // namespace engine
