/*
 * Parses invocation texts and compares the frames built in answer to them, character by character,
 * so member order counts too. Parsing yields an id that the result and error frames then carry
 * back.
 */
#include "service/signalr/HubInvocation.h"

#include <gtest/gtest.h>

namespace service::signalr {
namespace {

TEST(HubInvocationTest, IdsOfEitherTypeGoBackAsStrings) {
    struct Case {
        std::string text;
        std::string id;
    };
    for (const auto& c : std::vector<Case>{{R"({"H":"chathub","M":"send","A":["R1"],"I":0})", "0"},
                                           {R"({"I":"0","H":"ChatHub","M":"Send","A":["R1"]})", "0"},
                                           {R"({"H":"h","M":"m","I":17})", "17"},
                                           {R"({"H":"h","M":"m"})", ""}}) {
        auto invocation = HubInvocation::Parse(c.text);
        ASSERT_TRUE(invocation) << c.text;
        EXPECT_EQ(invocation->Id, c.id) << c.text;
    }
}

TEST(HubInvocationTest, TextsThatAreNoInvocationAreRefused) {
    // H and M must be present and H a string; A must be an array, and an id of 1.5 is no whole
    // number.
    for (std::string text : {"", "not json", "[]", R"({"M":"m"})", R"({"H":"h"})", R"({"H":1,"M":"m"})",
                             R"({"H":"h","M":"m","A":"x"})", R"({"H":"h","M":"m","I":1.5})"}) {
        EXPECT_FALSE(HubInvocation::Parse(text)) << text;
    }
}

TEST(HubInvocationTest, ResultsCarryOnlyWhatIsThere) {
    auto invocation = *HubInvocation::Parse(R"({"H":"h","M":"m","I":"3","S":{"a":1}})");
    boost::json::object unchanged{{"a", 1}};
    boost::json::object changed{{"a", 1}, {"b", 2}};
    // The state came in as {"a":1}: left unchanged it drops out of the frame, and with b added
    // only b is sent. A void outcome has no R either.
    EXPECT_EQ(invocation.ResultFrame(HubOutcome::Void(), unchanged, true), R"({"I":"3"})");
    EXPECT_EQ(invocation.ResultFrame(HubOutcome::Return(42), changed, true),
              R"({"S":{"b":2},"R":42,"I":"3"})");
    EXPECT_EQ(invocation.ResultFrame(HubOutcome::Fail("Not allowed", boost::json::object{{"code", 7}}),
                                     unchanged, true),
              R"({"I":"3","H":true,"E":"Not allowed","D":{"code":7}})");
    EXPECT_EQ(invocation.ErrorFrame("boom"), R"({"I":"3","E":"boom"})");
}

}  // namespace
}  // namespace service::signalr
