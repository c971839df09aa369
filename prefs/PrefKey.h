#pragma once

// Keys of the preference store. PLAYER_PROPERTIES is reserved: nothing reads or writes it.
struct PrefKey {
    static constexpr const char* SCALE_RATIO = "scale_ratio";
    static constexpr const char* CONTACT_US_DATA = "contact_us_data";
    static constexpr const char* USER_PROFILE = "user_profile";
    static constexpr const char* BG_MUSIC = "bg_music";
    static constexpr const char* LOGIN_CREDENTIALS = "login_credentials";
    static constexpr const char* PLAYER_PROPERTIES = "player_properties";
    static constexpr const char* ENABLE_AUDIO = "enable_audio";
    // The last confirmed board (a SavedBoard), shown at the next start until the service answers.
    static constexpr const char* MARKET_BOARD = "market_board";
};
