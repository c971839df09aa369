/*
 * Stores plain typed values by forwarding each call to one SqliteStore shared by the whole file.
 * Reads and writes get it through Store(), which opens the database on first use or when the data
 * folder's path has changed. Each value carries a kind, which the getters check before using it.
 * The setters drop the store's result, so a failed write is not reported to the caller.
 */
#include "engine/store/PlayerPrefs.h"

#include "engine/device/Application.h"
#include "engine/device/File.h"
#include "engine/store/SqliteStore.h"

namespace engine {

namespace {

SqliteStore s_store;
std::string s_failedPath;  // not retried until the data folder changes, so a failure logs once

// After a failed open the store is closed, so reads give their defaults and writes do nothing.
SqliteStore& Store() {
    std::string path = Path::Combine(Application::persistentDataPath(), "prefs.db");
    if ((!s_store.isOpen() || s_store.path() != path) && path != s_failedPath) {
        if (!s_store.Open(path)) s_failedPath = path;
    }
    return s_store;
}

}  // namespace

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Store().Set(key, SqliteStore::Value::Text(std::string(value)));
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    auto v = Store().Get(key);
    return v && v->kind == SqliteStore::Kind::Text ? v->bytes : std::string(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Store().Set(key, SqliteStore::Value::Int(value));
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    auto v = Store().Get(key);
    return v && v->kind == SqliteStore::Kind::Int ? static_cast<int>(v->integer) : defaultValue;
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Store().Set(key, SqliteStore::Value::Float(value));
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    auto v = Store().Get(key);
    return v && v->kind == SqliteStore::Kind::Float ? static_cast<float>(v->real) : defaultValue;
}

bool PlayerPrefs::HasKey(std::string_view key) {
    return Store().Has(key);
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    Store().Delete(key);
}

void PlayerPrefs::DeleteAll() {
    Store().DeleteAll();
}

void PlayerPrefs::Save() {}

void PlayerPrefs::Close() {
    s_store.Close();
    // Forgetting the failed path lets the next call try that folder again.
    s_failedPath.clear();
}

}  // namespace engine
