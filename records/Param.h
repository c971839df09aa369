/*
 * Fixes the spelling of request parameter keys in one place, as compile-time string views. The
 * value is the key, not the constant's name, and the two differ in several places. A number of
 * keys are spelled like fields of the wire records, so check both sides before renaming either.
 */
#pragma once
#include <string_view>

// The keys of request parameter dictionaries.
struct Param {
    // UserId, MarketId and IsSubscribe are spelled as in MarketModel.
    static constexpr std::string_view USER_ID = "UserId";
    static constexpr std::string_view MARKET_ID = "MarketId";
    static constexpr std::string_view IS_SUBSCRIBE = "IsSubscribe";
    static constexpr std::string_view GUID = "Guid";
    // UploadType and Pic are spelled as in UploadMediaModel, where Pic is Base64 text.
    static constexpr std::string_view UPLOAD_TYPE = "UploadType";
    static constexpr std::string_view PIC = "Pic";
    static constexpr std::string_view WIDTH = "Width";
    static constexpr std::string_view HEIGHT = "Height";
    // StartMonth and EndMonth are spelled as in MonthModel, which holds them as integers.
    static constexpr std::string_view START_MONTH = "StartMonth";
    static constexpr std::string_view END_MONTH = "EndMonth";
    static constexpr std::string_view YEAR = "Year";
    static constexpr std::string_view INSTALLER = "Installer";
    static constexpr std::string_view MOBILE_NO = "MobileNo";
    static constexpr std::string_view EMAIL = "Email";
    static constexpr std::string_view LOGIN_ID = "LoginId";
    // The key is the short UName, as in LoginRegModel and UserProfileModel, not "UserName".
    static constexpr std::string_view USER_NAME = "UName";
    static constexpr std::string_view DEVICE_MODEL = "DeviceModel";
    static constexpr std::string_view DEVICE_NAME = "DeviceName";
    static constexpr std::string_view OS = "Os";
    static constexpr std::string_view DEVICE_ID = "DeviceId";
    static constexpr std::string_view DEVICE_TOKEN = "DeviceToken";
    static constexpr std::string_view OTP = "Otp";
    static constexpr std::string_view PASSWORD = "Password";
    static constexpr std::string_view DEVICE_TYPE = "DeviceType";
    static constexpr std::string_view IP = "Ip";
    static constexpr std::string_view ID = "Id";
    static constexpr std::string_view REG_TYPE = "RegType";
    static constexpr std::string_view SOCIAL_ID = "SocialId";
    static constexpr std::string_view APP_VER = "AppVersion";
    static constexpr std::string_view COUNTRY_ID = "CountryId";
    static constexpr std::string_view TABLE_ID = "TableId";
    static constexpr std::string_view AMOUNT = "Amount";
    static constexpr std::string_view WITHDRAW_TYPE = "WithdrawType";
    static constexpr std::string_view TABLE_CODE = "TableCode";
    static constexpr std::string_view LONGITUDE = "Longitude";
    static constexpr std::string_view LATITUDE = "Latitude";
    static constexpr std::string_view ALTITUDE = "Altitude";
    // The key is the short Pos, although the constant spells the word out.
    static constexpr std::string_view POSITION = "Pos";
    static constexpr std::string_view EMOJI_COST = "EmojiCost";
    static constexpr std::string_view DELAY_COST = "DelayCost";
    static constexpr std::string_view HAND_ID = "HandId";
    // ToUserId and FromUserId are keys of their own beside the plain UserId, so one dictionary can
    // hold all three.
    static constexpr std::string_view TO_USER_ID = "ToUserId";
    static constexpr std::string_view FROM_USER_ID = "FromUserId";
};
