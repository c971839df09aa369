/*
 * Parses form and query texts, looks fields up by name and compares the decoded values, then
 * checks which malformed texts yield no form at all.
 */
#include "service/http/FormData.h"

#include <gtest/gtest.h>

namespace service::http {
namespace {

TEST(FormDataTest, FieldsDecodeAsBrowsersEncodeThem) {
    struct Case {
        std::string text, name, value;
    };
    // A bare + decodes to a space while %2B gives a real plus, and of two fields named x the first
    // one wins.
    for (const auto& c : std::vector<Case>{{"a=1&b=2", "b", "2"},
                                           {"data=a+b", "data", "a b"},
                                           {"token=ab%2Bc%2F%3D", "token", "ab+c/="},
                                           {"k=%7B%22H%22%3A1%7D", "k", R"({"H":1})"},
                                           {"x=first&x=second", "x", "first"},
                                           {"flag", "flag", ""},
                                           {"empty=", "empty", ""}}) {
        auto form = FormData::Parse(c.text);
        ASSERT_TRUE(form) << c.text;
        ASSERT_TRUE(form->Contains(c.name)) << c.text;
        EXPECT_EQ(form->Get(c.name), c.value) << c.text;
    }
}

TEST(FormDataTest, AbsentFieldsAreEmptyAndBadEscapesRefuseTheWholeText) {
    EXPECT_EQ(FormData::Parse("")->size(), 0u);
    EXPECT_EQ(FormData::Parse("a=1")->Get("b"), "");
    // Names match by exact case.
    EXPECT_FALSE(FormData::Parse("a=1")->Find("A"));
    // Neither zz nor the lone digit 4 makes a two-digit hex escape.
    EXPECT_FALSE(FormData::Parse("a=%zz"));
    EXPECT_FALSE(FormData::Parse("a=%4"));
}

}  // namespace
}  // namespace service::http
