#include "engine/device/NativeShare.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace engine {
namespace {

TEST(NativeShareTest, EachShareIsRecordedWithItsFileSubjectTextAndTitle) {
    Engine::Reset();
    NativeShare()
        .AddFile("/cache/capture.png")
        .SetSubject("Download")
        .SetText("Get it")
        .SetTitle("Share")
        .Share();
    NativeShare().SetSubject("s").SetText("t").SetTitle("title").Share();
    ASSERT_EQ(NativeShare::sharedRequests().size(), 2u);
    EXPECT_EQ(NativeShare::sharedRequests()[0],
              (ShareRequest{{"/cache/capture.png"}, "Download", "Get it", "Share"}));
    EXPECT_TRUE(NativeShare::sharedRequests()[1].files.empty());
    Engine::Reset();
    EXPECT_TRUE(NativeShare::sharedRequests().empty());
}

}  // namespace
}  // namespace engine
