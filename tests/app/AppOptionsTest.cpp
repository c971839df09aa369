/*
 * Checks how AppOptions::Parse turns an argument list into options, or into one error text when it
 * refuses them. The accepted lists cover every option at once and none at all; the refused ones
 * run through a table of arguments and messages. Messages are compared whole, so new wording in
 * the parser has to be copied here.
 */
#include "app/AppOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AppOptions, ReadsEveryOption) {
    auto options = AppOptions::Parse(
        {"--settings", "deploy.json", "--data", "/tmp/d", "--device", "phone.json", "--headless", "--dump-ui",
         "--quit-after", "2.5", "--back", "--verbose", "--press", "+ Add Market", "--press", "Silver Bay"});
    ASSERT_TRUE(options) << options.Error();
    EXPECT_EQ(options->settingsFile, "deploy.json");
    EXPECT_EQ(options->dataFolder, "/tmp/d");
    EXPECT_EQ(options->deviceFile, "phone.json");
    EXPECT_TRUE(options->headless);
    EXPECT_TRUE(options->dumpUi);
    EXPECT_EQ(options->quitAfter, 2.5);
    EXPECT_TRUE(options->back);
    EXPECT_TRUE(options->verbose);
    // Each --press adds a label, and the labels keep their command-line order. A label with spaces
    // or a leading plus stays one argument.
    EXPECT_EQ(options->presses, (std::vector<std::string>{"+ Add Market", "Silver Bay"}));
}

TEST(AppOptions, NothingGivenMeansTheEmbeddedServiceAndARunWithoutEnd) {
    auto options = AppOptions::Parse({});
    ASSERT_TRUE(options);
    EXPECT_FALSE(options->settingsFile);
    EXPECT_FALSE(options->quitAfter);
    EXPECT_FALSE(options->headless);
    EXPECT_FALSE(options->dumpUi);
}

TEST(AppOptions, RefusesWhatMakesNoSense) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // The number must be the entire value: "5s" is refused although it starts with one. --back
    // stands alone here, while the first test accepts it together with --quit-after.
    for (const Case& c :
         {Case{{"--settings"}, "--settings needs a value"},
          Case{{"--data", ""}, "--data needs a non-empty value"},
          Case{{"--quit-after", "soon"}, "--quit-after needs a number of seconds, not 'soon'"},
          Case{{"--quit-after", "-1"}, "--quit-after needs a number of seconds, not '-1'"},
          Case{{"--quit-after", "5s"}, "--quit-after needs a number of seconds, not '5s'"},
          Case{{"--back"}, "--back needs --quit-after: it is how the run ends"},
          Case{{"--press", ""}, "--press needs the label of what to press"},
          Case{{"--fast"}, "unknown argument '--fast'"}}) {
        auto options = AppOptions::Parse(c.args);
        EXPECT_FALSE(options);
        EXPECT_EQ(options.Error(), c.error);
    }
}

}  // namespace
