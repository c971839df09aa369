#pragma once
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/LabelText.h"

namespace engine {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A text label. `text` is kept exactly as given, rich-text tags included; the tags take
// effect when drawn and measured (see RichText), unless supportRichText is off.
class Text : public Graphic {
    ENGINE_COMPONENT(Text)

public:
    Text() = default;
    explicit Text(std::string text) : text(std::move(text)) {}
    Text(const Text&) = default;

    LabelText text;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    float lineSpacing = 1;

    // The size the text needs, by RichText's stated metric.
    float preferredWidth() const;
    float preferredHeight() const;
};

}  // namespace engine
