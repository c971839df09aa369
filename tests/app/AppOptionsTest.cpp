#include "app/AppOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AppOptions, ReadsEveryOption) {
    std::string error;
    auto options =
        AppOptions::Parse({"--settings", "deploy.json", "--data", "/tmp/d", "--device", "phone.json",
                           "--headless", "--quit-after", "2.5", "--back", "--verbose"},
                          error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->settingsFile, "deploy.json");
    EXPECT_EQ(options->dataFolder, "/tmp/d");
    EXPECT_EQ(options->deviceFile, "phone.json");
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->quitAfter, 2.5);
    EXPECT_TRUE(options->back);
    EXPECT_TRUE(options->verbose);
}

TEST(AppOptions, NothingGivenMeansTheEmbeddedServiceAndARunWithoutEnd) {
    std::string error;
    auto options = AppOptions::Parse({}, error);
    ASSERT_TRUE(options);
    EXPECT_FALSE(options->settingsFile);
    EXPECT_FALSE(options->quitAfter);
    EXPECT_FALSE(options->headless);
}

TEST(AppOptions, RefusesWhatMakesNoSense) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    for (const Case& c :
         {Case{{"--settings"}, "--settings needs a value"},
          Case{{"--data", ""}, "--data needs a non-empty value"},
          Case{{"--quit-after", "soon"}, "--quit-after needs a number of seconds, not 'soon'"},
          Case{{"--quit-after", "-1"}, "--quit-after needs a number of seconds, not '-1'"},
          Case{{"--quit-after", "5s"}, "--quit-after needs a number of seconds, not '5s'"},
          Case{{"--back"}, "--back needs --quit-after: it is how the run ends"},
          Case{{"--fast"}, "unknown argument '--fast'"}}) {
        std::string error;
        EXPECT_FALSE(AppOptions::Parse(c.args, error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
