#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/device/File.h"
#include "engine/image/Texture2D.h"

namespace {

// Runs of the app against its embedded service, each in a data folder of its own, that quit
// after 8 seconds (the board is up by then) and leave a screenshot of their last frame.
class ScreenshotRunTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brivane-shot-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        shot = folder + "/shot.png";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    int RunApp(const std::string& environment, const std::string& arguments) {
        std::string command = environment + " '" BRIVANE_EXECUTABLE "' --quit-after 8 --data '" + folder +
                              "' --screenshot '" + shot + "' " + arguments + " > '" + folder +
                              "/out.txt' 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The screenshot as the board shows: the phone's 1080 x 2340 screen, with more on it than
    // one colour (text is drawn with many shades of its colour at its edges).
    void ExpectAScreenshotOfTheBoard() {
        auto bytes = engine::File::ReadAllBytes(shot);
        ASSERT_TRUE(bytes) << "no screenshot";
        engine::Texture2D image(1, 1);
        ASSERT_TRUE(image.LoadImage(*bytes));
        EXPECT_EQ(image.width(), 1080);
        EXPECT_EQ(image.height(), 2340);
        std::set<uint32_t> colours;
        for (engine::Color32 p : image.GetPixels32()) colours.insert(p.r << 16 | p.g << 8 | p.b);
        EXPECT_GT(colours.size(), 16u);
    }

    std::string folder, shot;
};

// A virtual X display when one can be started (Xvfb comes with scripts/setup), else SDL's
// windowless driver asked for by name: either way the app opens its window.
std::string WindowedEnvironment() {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") == 0)
        return "env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1280x1024x24'";
    return "SDL_VIDEODRIVER=dummy";
}

TEST_F(ScreenshotRunTest, AWindowedRunWritesTheLastFrameAtQuit) {
    ASSERT_EQ(RunApp(WindowedEnvironment(), ""), 0) << *engine::File::ReadAllText(folder + "/out.txt");
    ExpectAScreenshotOfTheBoard();
    // It ran in its window: no fallback to headless, and so no text dump of the screen.
    const std::string out = *engine::File::ReadAllText(folder + "/out.txt");
    EXPECT_EQ(out.find("running headless"), std::string::npos) << out;
    EXPECT_EQ(out.find("My Markets"), std::string::npos) << out;
}

TEST_F(ScreenshotRunTest, AHeadlessRunDrawsTheScreenshotWithoutAWindow) {
    ASSERT_EQ(RunApp("env -u DISPLAY -u WAYLAND_DISPLAY", "--headless"), 0)
        << *engine::File::ReadAllText(folder + "/out.txt");
    ExpectAScreenshotOfTheBoard();
    // The text dump still comes, as without a screenshot.
    EXPECT_NE(engine::File::ReadAllText(folder + "/out.txt")->find("My Markets"), std::string::npos);
}

}  // namespace
