/*
 * Checks that device facts come from one shared profile, DeviceProfile::Current, and that such a
 * profile can be read from JSON. FromJson and FromFile give back either a profile or an error
 * text; a loaded profile takes effect once it is assigned to Current. From then on Application,
 * Screen, SystemInfo and LocationService answer from it. Members that the JSON leaves out keep
 * their defaults, while a member with an unfit value makes the whole profile fail.
 */
#include "engine/device/DeviceProfile.h"

#include <gtest/gtest.h>

#include "engine/device/Application.h"
#include "engine/device/File.h"
#include "engine/device/LocationService.h"
#include "engine/device/Screen.h"
#include "engine/device/SystemInfo.h"
#include "tests/engine/device/TempDataFolder.h"

namespace engine {
namespace {

class DeviceProfileTest : public ::testing::Test {
protected:
    // Also makes the profile's data path point into the temporary folder, so nothing is stored in
    // the user's own.
    TempDataFolder m_folder;
};

TEST_F(DeviceProfileTest, TheDefaultIsASideloadedAndroidPhoneOnline) {
    EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
    EXPECT_EQ(ToString(Application::platform()), "Android");
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 2340);
    EXPECT_EQ(Application::installerName(), "");
    EXPECT_EQ(DeviceProfile::Current().apiLevel, 30);
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_FALSE(SystemInfo::deviceModel().empty());
    EXPECT_FALSE(SystemInfo::deviceName().empty());
    EXPECT_FALSE(SystemInfo::operatingSystem().empty());
    EXPECT_EQ(LocationService::lastData(), LocationInfo{});
    EXPECT_EQ(LocationService::status(), LocationServiceStatus::Stopped);
    // The version is compared as a decimal number by the start-up flow.
    EXPECT_NO_THROW((void)std::stof(Application::version()));
}

TEST_F(DeviceProfileTest, AJsonProfileOverridesTheMembersItNames) {
    // Platform, screen size, API level and reachability differ here from the defaults checked in
    // the first test, so a member that was not taken over would show. The unknown somethingElse
    // must be passed over without an error.
    auto p = DeviceProfile::FromJson(R"({
        "platform": "IPhonePlayer", "screenWidth": 720, "screenHeight": 1280,
        "installerName": "com.android.vending", "apiLevel": 23, "version": "1.2",
        "internetReachability": "ReachableViaCarrierDataNetwork", "deviceModel": "Model X",
        "deviceUniqueIdentifier": "abc", "allowOpenURL": true, "orientation": "LandscapeLeft",
        "reduceMotion": true, "downloadsPath": "/home/ada/Downloads/app",
        "location": {"latitude": 19.07, "longitude": 72.87, "timestamp": 1700000000},
        "hostAddresses": ["10.0.0.5", "fe80::1"], "somethingElse": [1, 2],
        "culture": {"name": "de-DE", "decimalSeparator": ",", "groupSeparator": ".", "dateSeparator": "."}
    })");
    ASSERT_TRUE(p) << p.Error();
    // This copies the profile: the facades below read the current one, while p serves for members
    // looked at directly.
    DeviceProfile::Current() = *p;
    EXPECT_EQ(Application::platform(), RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Application::installerName(), "com.android.vending");
    EXPECT_EQ(Application::version(), "1.2");
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(SystemInfo::deviceModel(), "Model X");
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "abc");
    EXPECT_EQ(p->apiLevel, 23);
    EXPECT_TRUE(p->allowOpenURL);
    EXPECT_TRUE(Application::reduceMotion());
    EXPECT_EQ(p->downloadsPath, "/home/ada/Downloads/app");
    EXPECT_FALSE(DeviceProfile{}.reduceMotion.has_value());  // not named: as the desktop prefers
    EXPECT_FLOAT_EQ(LocationService::lastData().latitude, 19.07f);
    // The JSON has no separate switch for this: with a position given, location counts as enabled
    // by the user.
    EXPECT_TRUE(LocationService::isEnabledByUser());
    EXPECT_EQ(p->hostAddresses, (std::vector<std::string>{"10.0.0.5", "fe80::1"}));
    EXPECT_EQ(p->deviceName, DeviceProfile{}.deviceName);  // not named: the default
    EXPECT_EQ(p->culture.Name, "de-DE");
    EXPECT_EQ(p->culture.NumberDecimalSeparator, ",");
    EXPECT_EQ(p->culture.NumberGroupSeparator, ".");
    EXPECT_EQ(p->culture.DateSeparator, ".");
    EXPECT_EQ(p->culture.AMDesignator, "AM");  // not named: the invariant culture's
    // A culture may also be given as a plain name, which picks a known culture whole, where an
    // object starts from the invariant culture and replaces the members it names.
    EXPECT_EQ(DeviceProfile::FromJson(R"({"culture": "en-US"})")->culture.ShortTimePattern, "h:mm tt");
    EXPECT_EQ(DeviceProfile{}.culture.NumberDecimalSeparator, ".");
}

TEST_F(DeviceProfileTest, AProfileThatDoesNotFitIsRefusedWithTheReason) {
    // The reason is a fragment the error text must contain, mostly the name of the offending
    // member, so the wording around it can change freely.
    struct Case {
        const char* json;
        const char* reason;
    };
    // Some values are refused although their JSON type fits: a width of 0 is a number but not
    // positive, and 1e3 is not taken as an API level. In the last case each separator is fine
    // alone, but with "." for both, "1.234" could mean a thousand and more or a little over one.
    const Case cases[] = {
        {"{", "not JSON"},
        {"[1]", "not a JSON object"},
        {R"({"screenWidth": "wide"})", "screenWidth"},
        {R"({"screenWidth": 0})", "positive"},
        {R"({"apiLevel": 1e3})", "apiLevel"},
        {R"({"platform": "Windows95"})", "platform"},
        {R"({"internetReachability": true})", "internetReachability"},
        {R"({"location": {"latitude": "north"}})", "location"},
        {R"({"hostAddresses": [1]})", "hostAddresses"},
        {R"({"culture": "xx-YY"})", "culture"},
        {R"({"culture": {"dateSeparator": 1}})", "culture"},
        {R"({"culture": {"monthNames": []}})", "culture"},
        {R"({"culture": {"decimalSeparator": ".", "groupSeparator": "."}})", "culture"},
    };
    for (const auto& c : cases) {
        auto p = DeviceProfile::FromJson(c.json);
        EXPECT_FALSE(p) << c.json;
        EXPECT_NE(p.Error().find(c.reason), std::string::npos) << c.json << " gave " << p.Error();
    }
}

TEST_F(DeviceProfileTest, AProfileLoadsFromAFile) {
    std::string path = m_folder.root() + "/device.json";
    // A null location is accepted and doesn't make the profile fail, unlike a location with a
    // wrong member.
    ASSERT_TRUE(File::WriteAllText(path, R"({"deviceName": "Test Phone", "location": null})"));
    auto p = DeviceProfile::FromFile(path);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->deviceName, "Test Phone");
    // A missing file is an error with a reason, not a silent fall back to the default profile.
    auto absent = DeviceProfile::FromFile(m_folder.root() + "/absent.json");
    EXPECT_FALSE(absent);
    EXPECT_FALSE(absent.Error().empty());
}

TEST_F(DeviceProfileTest, FactsFollowLiveChangesToTheProfile) {
    DeviceProfile::Current().internetReachability = NetworkReachability::NotReachable;
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
    // The second change comes after the value has been read once, so an answer remembered from the
    // first call would be caught.
    DeviceProfile::Current().internetReachability = NetworkReachability::ReachableViaCarrierDataNetwork;
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    DeviceProfile::Current().screenWidth = 800;
    EXPECT_EQ(Screen::width(), 800);
    // Reset puts the whole profile back to its defaults, here the width from 800 to 1080.
    DeviceProfile::Reset();
    EXPECT_EQ(Screen::width(), 1080);
}

TEST_F(DeviceProfileTest, EnumNamesReadBackAsTheirMembers) {
    // Each name is written and read back. A name that cannot be parsed gives a result that is
    // false, so it would not compare equal to the member.
    for (auto r : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                   NetworkReachability::ReachableViaLocalAreaNetwork})
        EXPECT_EQ(ParseNetworkReachability(ToString(r)), r);
    for (auto p : {RuntimePlatform::Android, RuntimePlatform::WindowsEditor, RuntimePlatform::IPhonePlayer})
        EXPECT_EQ(ParseRuntimePlatform(ToString(p)), p);
    // Names are matched with their case: "Android" is known, "android" is not.
    EXPECT_FALSE(ParseRuntimePlatform("android"));
}

}  // namespace
}  // namespace engine
