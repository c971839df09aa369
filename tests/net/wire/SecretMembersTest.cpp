/*
 * Checks that MaskSecretMembers hides the values of secret members in a JSON text and leaves the
 * rest as it was.
 */
#include "net/wire/SecretMembers.h"

#include <gtest/gtest.h>

namespace wire {
namespace {

TEST(SecretMembersTest, EverySecretIsMaskedAtAnyDepthAndTheRestIsKeptAsItWas) {
    struct Case {
        const char* json;
        const char* shown;
    };
    // A null is left as null. An object under a secret name is replaced whole, so nothing nested
    // in it shows. Text that is not JSON is returned unchanged.
    for (const Case& c : {
             Case{R"({"UserId":"1001","LoginId":"d3v1ce","Guid":"g-1","Chips":0.5,"MobileNo":null})",
                  R"({"UserId":"1001","LoginId":"***","Guid":"***","Chips":0.5,"MobileNo":null})"},
             Case{
                 R"({"Data":{"SocialId":"s","Password":"p","Otp":"7395"},"List":[{"DeviceId":"d"},1]})",
                 R"({"Data":{"SocialId":"***","Password":"***","Otp":"***"},"List":[{"DeviceId":"***"},1]})"},
             Case{R"({"Guid":{"nested":"all of it"}})", R"({"Guid":"***"})"},
             Case{R"(["Guid","LoginId"])", R"(["Guid","LoginId"])"},  // texts, not members
             Case{"not json", "not json"},
         }) {
        EXPECT_EQ(MaskSecretMembers(c.json), c.shown) << c.json;
    }
}

}  // namespace
}  // namespace wire
