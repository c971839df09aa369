/*
 * Keeps scene names as compile-time string views, so callers share one exact spelling.
 */
#pragma once
#include <string_view>

// Scene names.
struct Scene {
    static constexpr std::string_view Splash = "Splash";
    static constexpr std::string_view Login = "Login";
    static constexpr std::string_view Lobby = "Lobby";
    static constexpr std::string_view Game = "Game";
};
