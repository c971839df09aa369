/*
 * Exercises a return type that holds either a value or an error text, through two small helpers
 * that fail on demand. The cases read both sides of a result, including the text that replaces an
 * empty failure message.
 */
#include "engine/core/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace engine {
namespace {

Result<int> Half(int n) {
    if (n % 2 != 0) return Failure(std::to_string(n) + " is odd");
    return n / 2;
}

Result<void> Check(bool good) {
    if (!good) return Failure("");
    return {};
}

TEST(ResultTest, AValueOrTheTextOfWhyThereIsNone) {
    const Result<int> four = Half(8);
    // ASSERT ends the case here on failure, because the next line dereferences the value.
    ASSERT_TRUE(four);
    EXPECT_EQ(*four, 4);
    EXPECT_EQ(four, 4);
    EXPECT_EQ(four.Error(), "");

    const Result<int> odd = Half(3);
    EXPECT_FALSE(odd);
    EXPECT_FALSE(odd == 0);  // a failure equals no value
    EXPECT_EQ(odd.ValueOr(-1), -1);
    EXPECT_EQ(odd.Error(), "3 is odd");
}

TEST(ResultTest, SuccessWithoutAValueAndAFailureThatNeverGoesUnexplained) {
    EXPECT_TRUE(Check(true));
    EXPECT_EQ(Check(true).Error(), "");
    EXPECT_FALSE(Check(false));
    EXPECT_EQ(Check(false).Error(), "unknown error");
    EXPECT_EQ(Result<std::string>::Fail("").Error(), "unknown error");
}

TEST(ResultTest, AValueThatOnlyMovesIsHandedOn) {
    Result<std::unique_ptr<int>> made = std::make_unique<int>(7);
    ASSERT_TRUE(made);
    // A unique_ptr can't be copied, so the result is turned into an rvalue before the dereference.
    std::unique_ptr<int> taken = *std::move(made);
    EXPECT_EQ(*taken, 7);
}

}  // namespace
}  // namespace engine
