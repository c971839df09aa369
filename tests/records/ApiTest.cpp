/*
 * Sets base addresses on Api and checks that each is kept as given, while the API root adds its
 * path with a single slash at the join.
 */
#include "records/Api.h"

#include <gtest/gtest.h>

namespace {

TEST(ApiTest, TheApiRootIsTheBaseAddressWithItsPath) {
    struct Case {
        const char* base;
        const char* api;
    };
    for (const Case& c : {Case{"http://127.0.0.1:5080", "http://127.0.0.1:5080/api/app"},
                          {"http://127.0.0.1:5080/", "http://127.0.0.1:5080/api/app"},
                          {"", ""}}) {
        // The address is static state, so each case overwrites the one before.
        Api::SetBaseUrl(c.base);
        EXPECT_EQ(Api::BASE_URL(), c.base);
        EXPECT_EQ(Api::BASE_API(), c.api);
    }
}

}  // namespace
