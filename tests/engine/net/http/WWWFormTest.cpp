/*
 * Checks the text that WWWForm::Encode builds from added fields: values are percent-encoded byte
 * by byte as UTF-8, and pairs come out in insertion order.
 */
#include "engine/net/http/WWWForm.h"

#include <gtest/gtest.h>

#include <ostream>

namespace engine {
namespace {

struct EncodeCase {
    std::string value;
    std::string encoded;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of EncodeCase.
void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << '"' << c.value << '"';
}

class WWWFormEncoding : public testing::TestWithParam<EncodeCase> {};

TEST_P(WWWFormEncoding, PercentEncodesEverythingOutsideTheUnreservedSet) {
    WWWForm form;
    form.AddField("Data", GetParam().value);
    EXPECT_EQ(form.Encode(), "Data=" + GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(Values, WWWFormEncoding,
                         testing::Values(EncodeCase{"AbZ09-._~", "AbZ09-._~"},
                                         // Base64 cipher text: a raw "+" would arrive as a space.
                                         EncodeCase{"q+/w==", "q%2B%2Fw%3D%3D"},
                                         EncodeCase{"a&b c", "a%26b%20c"},
                                         EncodeCase{"é€", "%C3%A9%E2%82%AC"}, EncodeCase{"", ""}));

TEST(WWWForm, KeepsFieldsInTheOrderTheyWereAdded) {
    WWWForm form;
    // "z" before "a" would expose sorting by name, and "m n" shows that names are encoded as well
    // as values.
    form.AddField("z", "1");
    form.AddField("a", "2");
    form.AddField("m n", "3");
    EXPECT_EQ(form.Encode(), "z=1&a=2&m%20n=3");
}

}  // namespace
}  // namespace engine
