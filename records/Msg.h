/*
 * Collects fixed texts as compile-time string views over literals, so using one allocates nothing,
 * needs no start-up initialisation and stays valid for the whole run.
 */
#pragma once
#include <string_view>

// Texts shown to the user.
struct Msg {
    // The leading asterisk is part of the text, here and in the next message; the other texts have
    // none.
    static constexpr std::string_view PASSWORD_MATCH_ERROR = "*The password didn't match.";
    // The 6-16 limit is written out in the sentence, so a change to the accepted length also means
    // editing this text.
    static constexpr std::string_view PASSWORD_ERROR =
        "*The password must contain both digits and letters with 6-16 characters.";
    static constexpr std::string_view SYNCHRONIZING_GAME = "Synchronizing Game";
    static constexpr std::string_view CONNECTING_TO_SERVER = "Connecting";
    static constexpr std::string_view REQUESTING_OTP = "Requesting Otp";
    static constexpr std::string_view INTERNET_CONNECTION_ERROR = "Internet Connection Error";
    static constexpr std::string_view DISCONNECTED_FROM_SERVER = "Disconnected From Server";
    static constexpr std::string_view LOADING_SCENE = "Loading Scene";
    static constexpr std::string_view CREATING_TABLE = "Creating Table";
    static constexpr std::string_view INVALID_MOBILE_NO = "Invalid Mobile No";
    static constexpr std::string_view INVALID_EMAIL_ID = "Invalid Email Id";
    // Unlike the other loading texts, this one does not repeat its constant's name.
    static constexpr std::string_view LOADING_GAME_PLAY = "Shuffling cards deck";
    static constexpr std::string_view EXIT_TO_LOBBY = "Exit To Lobby";
    static constexpr std::string_view WARN_STANDUP = "The Game is ongoing, sure to stand up?";
    static constexpr std::string_view WARN_EXIT = "Are you sure to exit the table?";
    static constexpr std::string_view WARN_KICK_PLAYER = "Are you sure to Kick Player?";
    static constexpr std::string_view LOADING_DATA = "Loading Data";
    static constexpr std::string_view COMING_SOON = "Coming Soon!";
};
