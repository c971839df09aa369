/*
 * Builds the service's settings in three steps that callers run in order: parse JSON, overlay the
 * environment, check the outcome. FromFile hands its text and folder to FromJson, which starts
 * from the struct's defaults and overwrites what the text names, testing types but hardly any
 * values. ApplyEnvironment then replaces single fields, and Check judges the final mix, so it
 * belongs after both. Failures come back as a Result with a message.
 */
#include "service/Settings.h"

#include <algorithm>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/url/parse.hpp>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "service/Database.h"

namespace service {

namespace json = boost::json;

namespace {

// An empty path stays empty, so "not set" never turns into the folder itself. With base
// "/etc/app", "data/s.db" becomes "/etc/app/data/s.db", while "/var/s.db" is kept.
std::string Resolve(const std::string& baseFolder, const std::string& path) {
    if (path.empty() || baseFolder.empty() || std::filesystem::path(path).is_absolute()) return path;
    return (std::filesystem::path(baseFolder) / path).string();
}

bool KeyLengthOk(const std::string& key) {
    return key.size() == 16 || key.size() == 24 || key.size() == 32;
}

}  // namespace

engine::Result<Settings> Settings::FromFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return engine::Failure("cannot read settings file " + path);
    std::stringstream text;
    text << file.rdbuf();
    // A bare file name has an empty parent, and Resolve then leaves relative paths to the working
    // directory.
    return FromJson(text.str(), std::filesystem::path(path).parent_path().string());
}

engine::Result<Settings> Settings::FromJson(std::string_view text, const std::string& baseFolder) {
    boost::system::error_code ec;
    json::value parsed = json::parse(text, ec);
    if (ec || !parsed.is_object()) return engine::Failure("settings are not a JSON object");
    const json::object& o = parsed.get_object();
    Settings s;
    // Holds the name of the last member with a wrong type; reading goes on after one, and the
    // failure is returned once at the end.
    std::string wrong;
    // An absent member keeps the default, but an empty string replaces it, and null counts as a
    // wrong type.
    auto readText = [&](std::string_view name, std::string& field) {
        if (const json::value* v = o.if_contains(name)) {
            if (v->is_string())
                field = std::string(v->get_string());
            else
                wrong = name;
        }
    };
    auto number = [&](std::string_view name, double& field) {
        if (const json::value* v = o.if_contains(name)) {
            if (v->is_number())
                field = v->to_number<double>();
            else
                wrong = name;
        }
    };

    // Later reads win: "Listen" overrides "serverAddress", which counts only when not empty.
    std::string serverAddress, baseUrl;
    readText("serverAddress", serverAddress);
    if (!serverAddress.empty()) s.Listen = serverAddress;
    readText("Listen", s.Listen);
    readText("BaseURL", baseUrl);
    if (!baseUrl.empty()) {
        // A BaseURL that does not parse, or has no path, is passed over without an error and
        // leaves the default. One with the path "/v2/app" sets ApiPath to that, unless "ApiPath"
        // follows.
        auto url = boost::urls::parse_uri(baseUrl);
        if (url && !url->path().empty()) s.ApiPath = url->path();
    }
    readText("ApiPath", s.ApiPath);
    readText("API", s.ApiKey);
    readText("GameServer", s.GameServerKey);
    readText("Database", s.Database);
    readText("BrandName", s.BrandName);
    readText("GuestOtp", s.GuestOtp);
    readText("ReleaseVersion", s.ReleaseVersion);
    readText("Package", s.Package);
    readText("PublicURL", s.PublicUrl);
    readText("HubTokenKey", s.HubTokenKey);
    readText("Backplane", s.Backplane);
    number("DrainSeconds", s.DrainSeconds);
    if (const json::value* v = o.if_contains("TrustedProxies")) {
        const json::array* list = v->if_array();
        if (!list ||
            !std::all_of(list->begin(), list->end(), [](const json::value& a) { return a.is_string(); })) {
            wrong = "TrustedProxies";
        } else {
            for (const auto& address : *list) s.TrustedProxies.emplace_back(address.get_string());
        }
    }
    if (const json::value* v = o.if_contains("UtcOffsetMinutes")) {
        // Only a JSON integer passes: 330 is taken, 330.0 is refused.
        if (v->is_int64())
            s.UtcOffsetMinutes = static_cast<int>(v->get_int64());
        else
            wrong = "UtcOffsetMinutes";
    }
    number("ScaleRatio", s.ScaleRatio);
    auto count = [&](std::string_view name, int& field) {
        if (const json::value* v = o.if_contains(name)) {
            // The range is tested before the cast, so a huge number cannot wrap in an int; one out
            // of range is reported as a wrong type too.
            if (v->is_int64() && v->get_int64() >= 0 && v->get_int64() <= 1'000'000)
                field = static_cast<int>(v->get_int64());
            else
                wrong = name;
        }
    };
    count("Workers", s.Workers);
    count("RegistrationsPerMinute", s.RegistrationsPerMinute);
    if (const json::value* v = o.if_contains("Contact")) {
        if (v->is_object())
            s.ContactJson = json::serialize(*v);
        else
            wrong = "Contact";
    }
    if (const json::value* v = o.if_contains("KeepAlive")) {
        // Null is a value of its own here: it clears the optional, whereas leaving the member out
        // keeps the default.
        if (v->is_null())
            s.Hub.KeepAlive.reset();
        else if (v->is_number())
            s.Hub.KeepAlive = v->to_number<double>();
        else
            wrong = "KeepAlive";
    }
    number("DisconnectTimeout", s.Hub.DisconnectTimeout);
    number("ConnectionTimeout", s.Hub.ConnectionTimeout);
    number("TransportConnectTimeout", s.Hub.TransportConnectTimeout);
    number("LongPollDelay", s.Hub.LongPollDelay);
    if (const json::value* v = o.if_contains("TryWebSockets")) {
        if (v->is_bool())
            s.Hub.TryWebSockets = v->get_bool();
        else
            wrong = "TryWebSockets";
    }
    if (!wrong.empty()) return engine::Failure("setting " + wrong + " has the wrong type");
    // A server URI is not an absolute path to the file system, so Resolve would put the folder in
    // front of it.
    if (!Database::IsServer(s.Database)) s.Database = Resolve(baseFolder, s.Database);
    s.Package = Resolve(baseFolder, s.Package);
    return s;
}

// A variable that is set but empty still overwrites its field. Paths given here do not go through
// Resolve, so relative ones follow the working directory.
void Settings::ApplyEnvironment() {
    auto take = [](const char* name, std::string& field) {
        if (const char* value = std::getenv(name)) field = value;
    };
    take("BRIVANE_LISTEN", Listen);
    take("BRIVANE_API_PATH", ApiPath);
    take("BRIVANE_API_KEY", ApiKey);
    take("BRIVANE_GAME_SERVER_KEY", GameServerKey);
    take("BRIVANE_DATABASE", Database);
    take("BRIVANE_BRAND", BrandName);
    take("BRIVANE_GUEST_OTP", GuestOtp);
    take("BRIVANE_RELEASE_VERSION", ReleaseVersion);
    take("BRIVANE_PACKAGE", Package);
    take("BRIVANE_PUBLIC_URL", PublicUrl);
    take("BRIVANE_HUB_TOKEN_KEY", HubTokenKey);
    take("BRIVANE_BACKPLANE", Backplane);
}

int Settings::UtcOffset() const {
    // Tests whether an offset was given, not its value, so a configured 0 means UTC and not the
    // machine's zone.
    if (UtcOffsetMinutes) return *UtcOffsetMinutes;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC: 19800 gives 330 minutes.
    return static_cast<int>(local.tm_gmtoff / 60);
}

int Settings::WorkerCount() const {
    if (Workers > 0) return Workers;
    // hardware_concurrency may return 0 when the count is unknown; the lower bound covers that and
    // single-core machines.
    return std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
}

// Stops at the first problem, so several mistakes show up one call at a time.
engine::Result<void> Settings::Check() const {
    if (!KeyLengthOk(ApiKey))
        return engine::Failure("the API key must be 16, 24 or 32 bytes (setting API or BRIVANE_API_KEY)");
    if (!KeyLengthOk(GameServerKey)) {
        return engine::Failure(
            "the game-server key must be 16, 24 or 32 bytes (setting GameServer or "
            "BRIVANE_GAME_SERVER_KEY)");
    }
    // The empty test comes first because front() on an empty string is undefined.
    if (ApiPath.empty() || ApiPath.front() != '/') return engine::Failure("the API path must start with '/'");
    if (Database.empty()) return engine::Failure("no data file (setting Database)");
    if (Hub.DisconnectTimeout <= 0 || Hub.ConnectionTimeout <= 0)
        return engine::Failure("hub time-outs must be positive");
    if (Workers > 256) return engine::Failure("at most 256 workers (setting Workers)");
    // An empty token key is accepted for a node alone; the backplane test below makes it
    // compulsory.
    if (!HubTokenKey.empty() && HubTokenKey.size() < 16)
        return engine::Failure("the hub's token key must be at least 16 bytes (setting HubTokenKey)");
    if (!Backplane.empty()) {
        if (!Backplane.starts_with("redis://"))
            return engine::Failure("the backplane must be a redis://host:port address (setting Backplane)");
        if (HubTokenKey.empty()) {
            return engine::Failure(
                "nodes on one backplane must share the hub's token key (setting HubTokenKey or "
                "BRIVANE_HUB_TOKEN_KEY)");
        }
    }
    if (DrainSeconds < 0) return engine::Failure("DrainSeconds must not be negative");
    return {};
}

}  // namespace service
