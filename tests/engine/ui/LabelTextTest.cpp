/*
 * Checks that a LabelText can be used like the string it holds, and that assigning or clearing it
 * raises the ShownValues version just when the text really differs.
 */
#include "engine/ui/LabelText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/ui/ShownValues.h"

namespace engine {
namespace {

TEST(LabelText, ReadsAsItsTextAndCountsOnlyRealChanges) {
    LabelText text("45");
    EXPECT_EQ(text, "45");
    EXPECT_EQ(text, std::string("45"));
    EXPECT_EQ(std::string_view(text), "45");
    EXPECT_EQ(text + "!", "45!");
    std::ostringstream printed;
    printed << text;
    EXPECT_EQ(printed.str(), "45");

    // The counter is shared, so the checks compare with its value here and not with a fixed
    // number.
    const uint64_t before = ShownValues::version();
    text = "45";
    text = std::string("45");
    LabelText copy(text);
    EXPECT_EQ(ShownValues::version(), before) << "the same text again, or a copy, is no change";
    text = "46";
    EXPECT_EQ(ShownValues::version(), before + 1);
    text.clear();
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(ShownValues::version(), before + 2);
    // The copy still holds "45" while the source is now empty, so this assignment is a real change
    // and counts.
    copy = text;
    EXPECT_EQ(copy, "");
    EXPECT_EQ(ShownValues::version(), before + 3);
}

}  // namespace
}  // namespace engine
