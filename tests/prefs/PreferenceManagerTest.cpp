/*
 * Runs PreferenceManager over real stores in a temporary data folder and looks at both ends: what
 * the getters return and what lies in the stores. Settings and contact data are found in
 * PlayerPrefs; the login and the profile must not be readable there or anywhere else on disk.
 * InitDefaultSetting compares versions to decide whether to reset the sound switches. A second
 * fixture starts from a stored guest profile and tests updates that either apply as a whole or
 * store nothing.
 */
#include "prefs/PreferenceManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/device/DeviceProfile.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/store/SecurePrefs.h"
#include "engine/time/CultureInfo.h"
#include "net/wire/Json.h"
#include "prefs/PrefKey.h"
#include "tests/engine/device/TempDataFolder.h"

namespace {

class PreferenceManagerTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetEnabled(true); }
    // The stores close before the members are destroyed, so they no longer use the folder when it
    // goes. The culture is shared by the whole process and would otherwise leak from the number
    // test into the next one.
    void TearDown() override {
        engine::PlayerPrefs::Close();
        engine::SecurePrefs::Close();
        engine::CultureInfo::SetCurrentCulture(engine::CultureInfo::InvariantCulture());
    }

    // Every byte of every file in the data folder, as someone holding the disk would see it.
    std::string AllStoredBytes() const {
        std::string bytes;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.data())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return bytes;
    }

    // The stored text itself and not the parsed record, so a comparison also notices a change in
    // how it is written.
    static std::string StoredProfile() { return engine::SecurePrefs::GetString(PrefKey::USER_PROFILE); }

    engine::TempDataFolder m_folder;
};

TEST_F(PreferenceManagerTest, FirstRunTurnsBothSoundSwitchesOnAndStoresTheVersion) {
    engine::LogCapture log;
    PreferenceManager::InitDefaultSetting();
    EXPECT_EQ(PreferenceManager::GetBgMusicStatus(), 1);
    EXPECT_TRUE(PreferenceManager::GetAudioStatus());
    EXPECT_EQ(engine::PlayerPrefs::GetString("app_version"), "1.0");
    EXPECT_TRUE(log.Contains("<color=green>InitDefaultSetting:::</color>"));
}

TEST_F(PreferenceManagerTest, TheSameVersionKeepsTheUsersChoicesAndAnUpgradeResetsThem) {
    PreferenceManager::InitDefaultSetting();
    PreferenceManager::SetBgMusicStatus(EnableStatus::DISABLE);
    PreferenceManager::SetAudioStatus(EnableStatus::DISABLE);

    // Begun after the first call, so that call's message is not captured. Its absence later shows
    // that the second call with the same version skipped the reset.
    engine::LogCapture log;
    PreferenceManager::InitDefaultSetting();
    EXPECT_EQ(PreferenceManager::GetBgMusicStatus(), 0);
    EXPECT_FALSE(PreferenceManager::GetAudioStatus());
    EXPECT_FALSE(log.Contains("InitDefaultSetting"));

    // Only the version changes here, so the reset that follows can have no other cause.
    engine::DeviceProfile::Current().version = "1.1";
    PreferenceManager::InitDefaultSetting();
    EXPECT_EQ(PreferenceManager::GetBgMusicStatus(), 1);
    EXPECT_TRUE(PreferenceManager::GetAudioStatus());
    EXPECT_EQ(PreferenceManager::GetAppVersion(), "1.1");
}

TEST_F(PreferenceManagerTest, SoundSwitchesHaveKeysOfTheirOwn) {
    // InitDefaultSetting has not run in this test: both switches read as off until something is
    // stored.
    EXPECT_EQ(PreferenceManager::GetBgMusicStatus(), 0);
    EXPECT_FALSE(PreferenceManager::GetAudioStatus());
    PreferenceManager::SetAudioStatus(EnableStatus::ENABLE);
    PreferenceManager::SetBgMusicStatus(EnableStatus::DISABLE);
    EXPECT_TRUE(PreferenceManager::GetAudioStatus());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("enable_audio"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("bg_music"), 0);
    // The music value comes back as stored; only ENABLE counts as sound on.
    engine::PlayerPrefs::SetInt("bg_music", 5);
    engine::PlayerPrefs::SetInt("enable_audio", 5);
    EXPECT_EQ(PreferenceManager::GetBgMusicStatus(), 5);
    EXPECT_FALSE(PreferenceManager::GetAudioStatus());
}

TEST_F(PreferenceManagerTest, RecordsAndTheRatioReadBackFromTheirKeys) {
    // With nothing stored, the ratio is 0 and the records are empty optionals, not default
    // records.
    EXPECT_EQ(PreferenceManager::GetScaleRatio(), 0);
    EXPECT_FALSE(PreferenceManager::GetContactUsData());
    EXPECT_FALSE(PreferenceManager::GetUserProfile());

    // 1.25 is exact in binary, so the comparison below needs no tolerance.
    PreferenceManager::SetScaleRatio(1.25f);
    ContactModel contact;
    contact.BaseUrl = "http://127.0.0.1/";
    contact.PPPath = "pics/";
    PreferenceManager::SetContactUsData(wire::Serialize(contact));
    UserProfileModel profile;
    profile.UserId = "42";
    PreferenceManager::SetUserProfile(wire::Serialize(profile));

    EXPECT_EQ(engine::PlayerPrefs::GetFloat("scale_ratio"), 1.25f);
    EXPECT_EQ(PreferenceManager::GetContactUsData(), contact);
    EXPECT_EQ(engine::PlayerPrefs::GetString("contact_us_data"), wire::Serialize(contact));
    EXPECT_EQ(PreferenceManager::GetUserProfile(), profile);

    // The setter lets a text that is not JSON take the place of the good profile. The getter then
    // returns nothing, and not the earlier record.
    PreferenceManager::SetUserProfile("{not json");
    EXPECT_FALSE(PreferenceManager::GetUserProfile());
}

TEST_F(PreferenceManagerTest, TheLoginRecordNeverReachesTheDiskInTheClear) {
    LoginRegModel login;
    login.LoginId = "guest-4711";
    login.Password = "pa55-Qx9-unique";
    const std::string json = wire::Serialize(login);
    PreferenceManager::SetLoginInfo(json);

    EXPECT_EQ(PreferenceManager::GetLoginInfo(), login);
    const std::string disk = AllStoredBytes();
    // The values are searched for, not the whole JSON, so a record stored in clear under another
    // layout would be found too.
    EXPECT_EQ(disk.find("pa55-Qx9-unique"), std::string::npos);
    EXPECT_EQ(disk.find("guest-4711"), std::string::npos);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(PrefKey::LOGIN_CREDENTIALS));
}

TEST_F(PreferenceManagerTest, TheProfileNeverReachesTheDiskInTheClearAndAnOldPlainOneMovesIn) {
    UserProfileModel profile;
    profile.UserId = "1001";
    // LoginId and MobileNo share one value, so a single search of the disk covers both.
    profile.LoginId = profile.MobileNo = "device-4f2a9c";
    profile.Guid = "guid-77c1e0d2";
    const std::string json = wire::Serialize(profile);
    // As an older version stored it: in the clear.
    engine::PlayerPrefs::SetString(PrefKey::USER_PROFILE, json);
    // Shows that the search does see a record stored in clear; without this the checks at the end
    // would prove little.
    ASSERT_NE(AllStoredBytes().find("guid-77c1e0d2"), std::string::npos);

    // Reading is what moves the old record: the plain key is gone right after this call, before
    // the profile is set again.
    EXPECT_EQ(PreferenceManager::GetUserProfile(), profile);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(PrefKey::USER_PROFILE));
    PreferenceManager::SetUserProfile(json);
    EXPECT_EQ(PreferenceManager::GetUserProfile(), profile);
    const std::string disk = AllStoredBytes();
    // The old plain copy must be gone from the files as well, not just from the list of keys.
    EXPECT_EQ(disk.find("guid-77c1e0d2"), std::string::npos);
    EXPECT_EQ(disk.find("device-4f2a9c"), std::string::npos);
}

TEST_F(PreferenceManagerTest, ResetLoginInfoLeavesNoRecord) {
    LoginRegModel login;
    login.LoginId = "guest";
    login.Password = "secret";
    PreferenceManager::SetLoginInfo(wire::Serialize(login));
    PreferenceManager::ResetLoginInfo();
    EXPECT_FALSE(PreferenceManager::GetLoginInfo());
}

TEST_F(PreferenceManagerTest, UpdateLoginInfoChangesTheStoredRecordOnly) {
    // There is no login yet. Making one from these two values would leave a record without a
    // LoginId.
    PreferenceManager::UpdateLoginInfo("5550100", "new");
    EXPECT_FALSE(PreferenceManager::GetLoginInfo());  // nothing to update, nothing made up

    LoginRegModel login;
    login.LoginId = "guest";
    login.Password = "old";
    PreferenceManager::SetLoginInfo(wire::Serialize(login));
    PreferenceManager::UpdateLoginInfo("5550100", "new");
    std::optional<LoginRegModel> stored = PreferenceManager::GetLoginInfo();
    ASSERT_TRUE(stored);
    // Only the mobile number and the password are replaced; the rest of the record is carried
    // over.
    EXPECT_EQ(stored->LoginId, "guest");
    EXPECT_EQ(stored->MobileNo, "5550100");
    EXPECT_EQ(stored->Password, "new");
}

class UpdateUserProfileTest : public PreferenceManagerTest {
protected:
    void SetUp() override {
        // The base part runs first; overriding it without this call would leave logging as it was.
        PreferenceManagerTest::SetUp();
        UserProfileModel profile;
        profile.UName = "Guest";
        profile.Chips = 10;
        // Set so that a later test can see that an update does not touch it.
        profile.RegType = RegType::GUEST;
        PreferenceManager::SetUserProfile(wire::Serialize(profile));
    }

    using Given = std::vector<std::pair<std::string, std::string>>;
    // The named arguments given, the others null.
    static bool Update(const Given& given) {
        // Returns a view into the caller's list, which outlives the update. The loop has to bind
        // by reference, because a view into a copied pair would dangle. A misspelt field name
        // matches nothing and is silently left out.
        auto pick = [&](const char* name) -> std::optional<std::string_view> {
            for (const auto& [field, value] : given)
                if (field == name) return value;
            return std::nullopt;
        };
        // All the arguments have the same type, so this order must follow the signature: two
        // swapped names would still compile and fill the wrong fields.
        return PreferenceManager::UpdateUserProfile(
            pick("PPic"), pick("UName"), pick("UserId"), pick("CountryId"), pick("Chips"), pick("FunChips"),
            pick("IsVerify"), pick("PlayerId"), pick("RefferCode"), pick("IsActive"), pick("RegType"),
            pick("Guid"), pick("Email"), pick("MobileNo"));
    }
};

TEST_F(UpdateUserProfileTest, EmptyArgumentsLeaveTheProfileAsItWas) {
    const std::string before = StoredProfile();
    // Empty, missing and blank arguments all count as not given, and an update with nothing to
    // change still succeeds.
    EXPECT_TRUE(PreferenceManager::UpdateUserProfile("", std::nullopt, "", "", "", "", "", "", "", "", "", "",
                                                     "", "   "));
    EXPECT_EQ(StoredProfile(), before);
}

TEST_F(UpdateUserProfileTest, EachGivenArgumentOverwritesItsField) {
    // The number may have an exponent, so -3e2 is stored as -300, and the flags are read in any
    // letter case.
    EXPECT_TRUE(PreferenceManager::UpdateUserProfile("7", "Ann", "99", "91", "1250.5", "-3e2", "TRUE", "P1",
                                                     "R1", "false", "MOBILE", "g-1", "a@b.c", "5550100"));
    std::optional<UserProfileModel> p = PreferenceManager::GetUserProfile();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->PPic, "7");
    EXPECT_EQ(p->UName, "Ann");
    EXPECT_EQ(p->UserId, "99");
    EXPECT_EQ(p->CountryId, "91");
    EXPECT_EQ(p->Chips, 1250.5);
    EXPECT_EQ(p->FunChips, -300);
    EXPECT_TRUE(p->IsVerify);
    EXPECT_EQ(p->PlayerId, "P1");
    EXPECT_EQ(p->RefferCode, "R1");
    EXPECT_FALSE(p->IsActive);
    EXPECT_EQ(p->RegType, RegType::GUEST);  // the RegType argument is ignored
    EXPECT_EQ(p->Guid, "g-1");
    EXPECT_EQ(p->Email, "a@b.c");
    EXPECT_EQ(p->MobileNo, "5550100");
}

TEST_F(UpdateUserProfileTest, NumbersAreReadInTheCurrentCulture) {
    // Swaps the usual signs: with a comma for decimals and a point for groups, "1.234,5" is
    // 1234.5.
    engine::CultureInfo culture = engine::CultureInfo::InvariantCulture();
    culture.NumberDecimalSeparator = std::string(",");
    culture.NumberGroupSeparator = std::string(".");
    engine::CultureInfo::SetCurrentCulture(culture);
    EXPECT_TRUE(Update({{"Chips", "1.234,5"}}));
    EXPECT_EQ(PreferenceManager::GetUserProfile()->Chips, 1234.5);
}

TEST_F(UpdateUserProfileTest, ANumberOrFlagThatDoesNotParseStoresNothing) {
    // 1e999 is beyond the range of a double, and "inf" is refused although some parsers take it.
    // The flags accept neither "yes" nor "1".
    const std::pair<const char*, const char*> cases[] = {
        {"Chips", "ten"},    {"Chips", "1.5.5"},  {"FunChips", "1e999"},
        {"FunChips", "inf"}, {"IsVerify", "yes"}, {"IsActive", "1"},
    };
    const std::string before = StoredProfile();
    for (const auto& [field, value] : cases) {
        // The name comes first in the signature: it would be applied if anything were stored.
        EXPECT_FALSE(Update({{"UName", "Changed"}, {field, value}})) << field << " = " << value;
        // Checked after each case, so one that stored something is named by its own failure and
        // not hidden by the next.
        EXPECT_EQ(StoredProfile(), before);
    }
}

TEST_F(UpdateUserProfileTest, WithoutACachedProfileNothingIsStored) {
    // Removes the profile that SetUp stored. The update must then fail and not create a record
    // holding only a name.
    engine::SecurePrefs::DeleteKey(PrefKey::USER_PROFILE);
    EXPECT_FALSE(Update({{"UName", "Ann"}}));
    EXPECT_FALSE(engine::SecurePrefs::HasKey(PrefKey::USER_PROFILE));
}

}  // namespace
