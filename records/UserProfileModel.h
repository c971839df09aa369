/*
 * Carries a user's identity, balances and account flags. A default-constructed profile is not
 * blank: it is an active, unverified "Guest" with UserId "1" and CountryId "0", so a filled-in
 * name or id does not prove that anyone has signed in.
 */
#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"
#include "records/RegType.h"

// The signed-in user, as "user-registration" and "user-login" return it and as the profile preference caches
// it.
struct UserProfileModel {
    std::optional<std::string> PPic;
    std::optional<std::string> UName = "Guest";
    std::optional<std::string> UserId = "1";
    std::optional<std::string> CountryId = "0";
    // The defaulted comparison is exact for these doubles, so a rounding difference makes two
    // profiles unequal.
    double Chips = 0;
    double FunChips = 0;
    std::optional<std::string> PlayerId;
    std::optional<std::string> RefferCode;
    bool IsVerify = false;
    bool IsActive = true;
    ::RegType RegType = ::RegType::MOBILE;
    std::optional<std::string> Guid;
    std::optional<std::string> Email;
    std::optional<std::string> MobileNo;
    std::optional<std::string> LoginId;

    bool operator==(const UserProfileModel&) const = default;
};
WIRE_RECORD(UserProfileModel, PPic, UName, UserId, CountryId, Chips, FunChips, PlayerId, RefferCode, IsVerify,
            IsActive, RegType, Guid, Email, MobileNo, LoginId)
