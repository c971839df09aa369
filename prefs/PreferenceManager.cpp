/*
 * Reads and writes the values the application keeps between runs. Plain settings go straight to
 * PlayerPrefs, while the login record and the profile go to SecurePrefs. Records are stored as
 * JSON text and come back through one parsing helper that turns absent or unreadable text into no
 * value. The update methods read the stored record, change a local copy and write the whole record
 * back through its setter. The saved board also depends on the profile, because its owner is
 * compared with the profile's user before it is handed out.
 */
#include "prefs/PreferenceManager.h"

#include <charconv>
#include <cmath>

#include "common/ExtensionLibrary.h"
#include "common/Extensions.h"
#include "engine/core/Log.h"
#include "engine/device/Application.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/store/SecurePrefs.h"
#include "engine/time/CultureInfo.h"
#include "net/wire/Json.h"
#include "prefs/PrefKey.h"

namespace {

// Empty text counts as a record that was never stored and is answered without parsing. A failed
// parse gives the same empty result, so callers can't tell the two cases apart.
template <class T>
std::optional<T> ParseRecord(const std::string& json) {
    if (json.empty()) return std::nullopt;
    wire::Result<T> record = wire::Deserialize<T>(json);
    if (!record) return std::nullopt;
    return std::move(record).Value();
}

// The range covers tab, line feed, vertical tab, form feed and carriage return, whose codes are
// adjacent.
bool IsParseWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view TrimParseWhite(std::string_view text) {
    while (!text.empty() && IsParseWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsParseWhite(text.back())) text.remove_suffix(1);
    return text;
}

// A floating-point number as the current culture writes it: its decimal and group separators,
// a sign, an exponent. Infinities, NaN and out-of-range values do not count as numbers.
std::optional<double> ParseNumber(std::string_view text) {
    const engine::CultureInfo& culture = engine::CultureInfo::CurrentCulture();
    text = TrimParseWhite(text);
    // The number is rebuilt in the form from_chars reads, which knows no culture. With ',' for
    // groups and '.' for decimals, "1,234.5" becomes "1234.5"; with the two swapped, "1.234,5"
    // gives the same text.
    std::string canonical;
    bool fraction = false, exponent = false;
    for (size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        const char c = text[i];
        // Separators are strings and may be longer than one character, so they are matched as
        // prefixes and skipped by their size. A second decimal separator matches no branch, which
        // is why "1.2.3" is rejected where '.' is the decimal separator.
        if (!fraction && !exponent && rest.starts_with(culture.NumberDecimalSeparator)) {
            canonical += '.';
            fraction = true;
            i += culture.NumberDecimalSeparator.size();
        } else if (!fraction && !exponent && !canonical.empty() && !culture.NumberGroupSeparator.empty() &&
                   rest.starts_with(culture.NumberGroupSeparator)) {
            // Group separators are dropped without checking group sizes, so "1,2" reads as 12
            // where ',' separates groups. They count only after a kept character and before any
            // fraction or exponent.
            i += culture.NumberGroupSeparator.size();
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E') {
            exponent = exponent || c == 'e' || c == 'E';
            canonical += c;
            ++i;
        } else {
            return std::nullopt;
        }
    }
    std::string_view number = canonical;
    // from_chars takes a leading minus but not a leading plus.
    if (number.starts_with('+')) number.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The loop lets signs and exponent letters through at any position, so the whole text must be
    // consumed here: "1-2" parses as 1, stops at the minus and is refused. The empty test covers
    // blank input and a lone plus.
    if (number.empty() || ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> ParseFlag(std::string_view text) {
    text = TrimParseWhite(text);
    auto is = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        // Setting bit 0x20 turns an ASCII capital into its small letter, 'T' (0x54) into 't'
        // (0x74), so the words compared against must be written in lower case.
        for (size_t i = 0; i < word.size(); ++i)
            if ((text[i] | 0x20) != word[i]) return false;
        return true;
    };
    if (is("true")) return true;
    if (is("false")) return false;
    return std::nullopt;
}

bool Given(std::optional<std::string_view> value) {
    return !ExtensionLibrary::IsNullOrEmpty(value);
}

}  // namespace

void PreferenceManager::InitDefaultSetting() {
    const std::string stored = GetAppVersion();
    // The emptiness test sends a store without a version to the defaults below, even if the
    // running version were empty too.
    if (!stored.empty() && stored == engine::Application::version()) {
        SetAppVersion();
        return;
    }
    SetBgMusicStatus(EnableStatus::ENABLE);
    SetAudioStatus(EnableStatus::ENABLE);
    engine::Log::Info(
        Orvel::Library::Extensions::Colored("InitDefaultSetting:::", Orvel::Library::Colors::green));
    SetAppVersion();
}

std::string PreferenceManager::GetAppVersion() {
    return engine::PlayerPrefs::GetString(KEY_APP_VERSION);
}

void PreferenceManager::SetAppVersion() {
    engine::PlayerPrefs::SetString(KEY_APP_VERSION, engine::Application::version());
}

void PreferenceManager::SetScaleRatio(float data) {
    engine::PlayerPrefs::SetFloat(PrefKey::SCALE_RATIO, data);
}

float PreferenceManager::GetScaleRatio() {
    return engine::PlayerPrefs::GetFloat(PrefKey::SCALE_RATIO);
}

void PreferenceManager::SetContactUsData(std::string_view data) {
    engine::PlayerPrefs::SetString(PrefKey::CONTACT_US_DATA, data);
}

std::optional<ContactModel> PreferenceManager::GetContactUsData() {
    return ParseRecord<ContactModel>(engine::PlayerPrefs::GetString(PrefKey::CONTACT_US_DATA));
}

void PreferenceManager::SetLoginInfo(std::string_view loginData) {
    engine::SecurePrefs::SetString(PrefKey::LOGIN_CREDENTIALS, loginData);
}

std::optional<LoginRegModel> PreferenceManager::GetLoginInfo() {
    return ParseRecord<LoginRegModel>(engine::SecurePrefs::GetString(PrefKey::LOGIN_CREDENTIALS));
}

// A missing argument clears its field here, unlike in UpdateUserProfile, where it keeps the old
// value. The other fields of the record are written back as they were read.
void PreferenceManager::UpdateLoginInfo(std::optional<std::string_view> MobileNo,
                                        std::optional<std::string_view> Password) {
    std::optional<LoginRegModel> login = GetLoginInfo();
    if (!login) return;
    login->MobileNo = MobileNo ? std::optional<std::string>(*MobileNo) : std::nullopt;
    login->Password = Password ? std::optional<std::string>(*Password) : std::nullopt;
    SetLoginInfo(wire::Serialize(*login));
}

void PreferenceManager::ResetLoginInfo() {
    SetLoginInfo("");
}

void PreferenceManager::SetBgMusicStatus(EnableStatus status) {
    engine::PlayerPrefs::SetInt(PrefKey::BG_MUSIC, static_cast<int>(status));
}

int PreferenceManager::GetBgMusicStatus() {
    return engine::PlayerPrefs::GetInt(PrefKey::BG_MUSIC);
}

void PreferenceManager::SetAudioStatus(EnableStatus status) {
    engine::PlayerPrefs::SetInt(PrefKey::ENABLE_AUDIO, static_cast<int>(status));
}

// Compares with ENABLE exactly, so any other stored number reads as off.
bool PreferenceManager::GetAudioStatus() {
    return engine::PlayerPrefs::GetInt(PrefKey::ENABLE_AUDIO) == static_cast<int>(EnableStatus::ENABLE);
}

void PreferenceManager::SetUserProfile(std::string_view data) {
    // The sealed copy is written before the plain one is deleted. A stop between the two steps
    // leaves both, and GetUserProfile then uses the sealed one.
    engine::SecurePrefs::SetString(PrefKey::USER_PROFILE, data);
    engine::PlayerPrefs::DeleteKey(PrefKey::USER_PROFILE);  // an older version's plain copy
}

// The sealed store is asked first, so a leftover plain copy can't replace a newer sealed profile.
// The move goes through SetUserProfile, which also removes the plain copy.
std::optional<UserProfileModel> PreferenceManager::GetUserProfile() {
    // A profile an older version kept in the clear moves into the sealed store on first read.
    if (!engine::SecurePrefs::HasKey(PrefKey::USER_PROFILE) &&
        engine::PlayerPrefs::HasKey(PrefKey::USER_PROFILE))
        SetUserProfile(engine::PlayerPrefs::GetString(PrefKey::USER_PROFILE));
    return ParseRecord<UserProfileModel>(engine::SecurePrefs::GetString(PrefKey::USER_PROFILE));
}

bool PreferenceManager::UpdateUserProfile(
    std::optional<std::string_view> PPic, std::optional<std::string_view> UName,
    std::optional<std::string_view> UserId, std::optional<std::string_view> CountryId,
    std::optional<std::string_view> Chips, std::optional<std::string_view> FunChips,
    std::optional<std::string_view> IsVerify, std::optional<std::string_view> PlayerId,
    std::optional<std::string_view> RefferCode, std::optional<std::string_view> IsActive,
    std::optional<std::string_view>, std::optional<std::string_view> Guid,
    std::optional<std::string_view> Email, std::optional<std::string_view> MobileNo) {
    std::optional<UserProfileModel> profile = GetUserProfile();
    if (!profile) return false;
    // Every value is checked before the profile is stored, so a bad one leaves it untouched.
    auto text = [](std::optional<std::string_view> value, std::optional<std::string>& field) {
        // An absent or empty argument means "keep", so no field can be emptied through this
        // method. The constant true lets text fields stand in the same && chain as the checked
        // ones.
        if (Given(value)) field = std::string(*value);
        return true;
    };
    // True means "nothing wrong", which includes a value that wasn't given; only a given value
    // that doesn't parse yields false.
    auto number = [](std::optional<std::string_view> value, double& field) {
        if (!Given(value)) return true;
        std::optional<double> parsed = ParseNumber(*value);
        if (parsed) field = *parsed;
        return parsed.has_value();
    };
    auto flag = [](std::optional<std::string_view> value, bool& field) {
        if (!Given(value)) return true;
        std::optional<bool> parsed = ParseFlag(*value);
        if (parsed) field = *parsed;
        return parsed.has_value();
    };
    // The chain stops at the first bad value. With Chips "12x", the picture and name may already
    // be changed, but only in the local copy, which is then dropped.
    const bool ok = text(PPic, profile->PPic) && text(UName, profile->UName) &&
                    text(UserId, profile->UserId) && text(CountryId, profile->CountryId) &&
                    number(Chips, profile->Chips) && number(FunChips, profile->FunChips) &&
                    flag(IsVerify, profile->IsVerify) && text(PlayerId, profile->PlayerId) &&
                    text(RefferCode, profile->RefferCode) && flag(IsActive, profile->IsActive) &&
                    text(Guid, profile->Guid) && text(Email, profile->Email) &&
                    text(MobileNo, profile->MobileNo);
    if (!ok) return false;
    SetUserProfile(wire::Serialize(*profile));
    return true;
}

void PreferenceManager::SetMarketBoard(const SavedBoard& board) {
    engine::PlayerPrefs::SetString(PrefKey::MARKET_BOARD, wire::Serialize(board));
}

std::optional<SavedBoard> PreferenceManager::GetMarketBoard() {
    auto board = ParseRecord<SavedBoard>(engine::PlayerPrefs::GetString(PrefKey::MARKET_BOARD));
    const auto profile = GetUserProfile();
    // The board's UserId must be present before the comparison, because two empty optionals
    // compare equal and an ownerless board would otherwise match a profile without an id.
    if (!board || !profile || !board->UserId || board->UserId != profile->UserId) return std::nullopt;
    return board;
}
