#pragma once
#include <string>
#include <string_view>

namespace engine {

// Text, integer and float values by key, kept in "prefs.db" in Application::persistentDataPath.
// A value read as another type than it was written gives the default, as does an absent key.
// Every write is on disk when the call returns; Save() exists for callers that ask anyway.
// The store follows the data folder: pointing the device profile at another folder makes the
// next call use that folder's store. Frame thread only.
class PlayerPrefs {
public:
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();

    // Closes the file; the next call opens it again.
    static void Close();
};

}  // namespace engine
