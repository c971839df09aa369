#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "prefs/SavedBoard.h"
#include "records/ContactModel.h"
#include "records/EnableStatus.h"
#include "records/LoginRegModel.h"
#include "records/UserProfileModel.h"

// The application's memory between runs: the cached profile, the operator's contact record,
// the UI scale ratio, the login record, the two sound switches, the version that last ran and
// the last board the user saw.
// A thin layer over PlayerPrefs (records as JSON text); the login record and the profile hold
// the login secret (a guest's login id, social id and mobile number are its password) and the
// account's Guid, and live in SecurePrefs instead, sealed at rest. Nothing is kept here between calls: every
// read goes to the store and parses afresh, every write is visible to the next read at once. Frame thread
// only.
class PreferenceManager {
public:
    static constexpr const char* KEY_APP_VERSION = "app_version";

    // On the first run and after a version change both sound switches are turned on; a run of
    // the same version leaves the user's choices alone. Stores the running version either way.
    static void InitDefaultSetting();

    static std::string GetAppVersion();
    // Stores the running application's version.
    static void SetAppVersion();

    static void SetScaleRatio(float data);
    static float GetScaleRatio();

    // The setters of records take JSON text the caller has already written.
    static void SetContactUsData(std::string_view data);
    // Null when nothing (or nothing readable) is stored; likewise the other record getters.
    static std::optional<ContactModel> GetContactUsData();

    static void SetLoginInfo(std::string_view loginData);
    static std::optional<LoginRegModel> GetLoginInfo();
    // Sets MobileNo and Password of the stored login record; without one there is nothing to
    // update and nothing is stored.
    static void UpdateLoginInfo(std::optional<std::string_view> MobileNo,
                                std::optional<std::string_view> Password);
    static void ResetLoginInfo();

    static void SetBgMusicStatus(EnableStatus status);
    // The stored value unchanged: 1 means enabled, 0 also when nothing is stored.
    static int GetBgMusicStatus();
    static void SetAudioStatus(EnableStatus status);
    // True exactly when ENABLE is stored.
    static bool GetAudioStatus();

    static void SetUserProfile(std::string_view data);
    static std::optional<UserProfileModel> GetUserProfile();
    // Overwrites the cached profile's fields with the arguments that are not empty (the
    // standard empty-text test): Chips and FunChips as numbers in the current culture, IsVerify
    // and IsActive as "True" or "False" in any case, the others as text; RegType is ignored.
    // A number or flag that does not parse, or no cached profile, stores nothing and gives false.
    static bool UpdateUserProfile(
        std::optional<std::string_view> PPic, std::optional<std::string_view> UName,
        std::optional<std::string_view> UserId, std::optional<std::string_view> CountryId,
        std::optional<std::string_view> Chips, std::optional<std::string_view> FunChips,
        std::optional<std::string_view> IsVerify, std::optional<std::string_view> PlayerId,
        std::optional<std::string_view> RefferCode, std::optional<std::string_view> IsActive,
        std::optional<std::string_view> RegType, std::optional<std::string_view> Guid,
        std::optional<std::string_view> Email, std::optional<std::string_view> MobileNo);

    static void SetMarketBoard(const SavedBoard& board);
    // The saved board when it is the stored profile's: another user's is never given out.
    static std::optional<SavedBoard> GetMarketBoard();
};
