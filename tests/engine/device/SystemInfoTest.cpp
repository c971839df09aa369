/*
 * Checks where the device identifier comes from: a value fixed in the profile is used first, then
 * the one kept in the data folder, and failing both a new one is made and stored there.
 */
#include "engine/device/SystemInfo.h"

#include <gtest/gtest.h>

#include <regex>

#include "engine/device/DeviceProfile.h"
#include "engine/device/File.h"
#include "tests/engine/device/TempDataFolder.h"

namespace engine {
namespace {

TEST(SystemInfoTest, TheDeviceIdentifierIsMadeOnceAndKeptInTheDataFolder) {
    TempDataFolder folder;
    std::string id = SystemInfo::deviceUniqueIdentifier();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
    // The file holds the identifier and nothing else, not even a final newline.
    EXPECT_EQ(File::ReadAllText(folder.data() + "/device_id"), id);

    // Another data folder is another installation; coming back finds the kept identifier.
    DeviceProfile::Current().persistentDataPath = folder.root() + "/other";
    std::string other = SystemInfo::deviceUniqueIdentifier();
    // The data folder is looked at again on later calls, so an identifier is not remembered across
    // a change of folder.
    EXPECT_NE(other, id);
    DeviceProfile::Current().persistentDataPath = folder.data();
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
}

TEST(SystemInfoTest, ADamagedIdentifierFileIsReplacedAndTheProfileCanFixTheIdentifier) {
    TempDataFolder folder;
    ASSERT_TRUE(Directory::CreateDirectory(folder.data()));
    // The text is not 32 hexadecimal digits, so it is replaced in the file as well as in the
    // answer.
    ASSERT_TRUE(File::WriteAllText(folder.data() + "/device_id", "not an id"));
    std::string id = SystemInfo::deviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(File::ReadAllText(folder.data() + "/device_id"), id);

    DeviceProfile::Current().deviceUniqueIdentifier = "fixed-device";
    // The profile's value is returned as it stands, without the 32-digit form and despite the
    // valid identifier on disk.
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "fixed-device");
}

}  // namespace
}  // namespace engine
