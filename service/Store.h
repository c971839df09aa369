#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "service/Database.h"

namespace service {

struct Market {
    std::int64_t Id = 0;
    std::string Name;
    int ResultMinute = 0;  // minutes after local midnight
    std::string Colour;    // HTML colour text
};

struct DayResult {
    std::string Day;  // yyyy-MM-dd
    std::string Result;
};

// The latest change of one market's results: changes are numbered in the order they were
// written, by whichever process wrote them.
struct ResultChange {
    std::int64_t MarketId = 0;
    std::int64_t Seq = 0;
};

// One market on one day as one user sees it: the day's result and the latest one before it, each
// only once declared, and whether the user follows the market.
struct MarketDay {
    Market market;
    std::optional<std::string> Result;
    std::optional<std::string> Previous;
    bool Followed = false;
};

struct User {
    std::int64_t Id = 0;
    std::string LoginId;
    std::string PasswordHash;
    std::string RegType;
    std::string Name;
    std::string Guid;
};

struct Device {
    std::int64_t UserId = 0;
    std::string DeviceId, Installer, AppVersion, Model, Name, Token, Os, Width, Height, Ip;
};

// What "authorize-app" answers; the admin commands change it in the same file.
struct AppConfig {
    bool MaintenanceOn = false;
    bool MaintenanceForceful = false;
    std::string MaintenanceMessage;
    std::string ReleaseVersion;
    std::string ReleasePackage;  // file served as the release package; empty: none
    std::string ContactJson;     // the contact record as JSON; empty: none stored
    double ScaleRatio = 1.0;
};

// The service's data: markets, daily results, users, follows, devices and the application answer,
// on either engine of Database (an SQLite file, or a PostgreSQL server that a farm's nodes share),
// with the same schema, brought up to date at open. Every statement is prepared with bound values. Results
// carry the moment they were declared, and readers pass the moment they read at, so that a result is seen
// only from its declaration on, whatever order the clock is set in.
class Store {
public:
    // `where` is the Database setting: a file path, or a postgresql:// URI.
    static engine::Result<std::unique_ptr<Store>> Open(const std::string& where);

    Database& database() { return *m_db; }

    std::vector<Market> Markets();
    // By id ("3") or by name in any case.
    std::optional<Market> FindMarket(std::string_view idOrName);
    std::optional<Market> FindMarketById(std::int64_t id);
    std::int64_t AddMarket(std::string_view name, int resultMinute, std::string_view colour);

    // Keeps an existing result of that day unless `replace`.
    bool PutResult(std::int64_t marketId, std::string_view day, std::string_view result,
                   std::int64_t declaredAt, bool replace);
    std::optional<std::string> ResultOn(std::int64_t marketId, std::string_view day, std::int64_t asOf);
    std::optional<DayResult> LatestBefore(std::int64_t marketId, std::string_view day, std::int64_t asOf);
    std::vector<DayResult> ResultsBetween(std::int64_t marketId, std::string_view fromDay,
                                          std::string_view toDay, std::int64_t asOf);
    // Every market on `day` as of `asOf` for `userId`, in one statement (the market list's,
    // asked far more than anything else).
    std::vector<MarketDay> MarketDays(std::string_view day, std::int64_t asOf, std::int64_t userId);
    // The newest day that has a result, declared yet or not.
    std::optional<std::string> LatestDay(std::int64_t marketId);

    // Every result written, by this process or another one sharing the file, numbers its market's
    // change anew (a trigger does it, so no writer can forget). The markets changed since `seq`,
    // oldest change first.
    std::vector<ResultChange> ResultChangesAfter(std::int64_t seq);
    std::int64_t LastResultChange();
    // Changes whenever another connection (in this process or another one) may have committed a
    // result. On SQLite the file's data version, which costs no table read; on PostgreSQL the
    // newest change's number (a read of one row per market): a poll of either costs next to
    // nothing, and neither misses a change made while the watcher's connection was down.
    std::int64_t DataVersion();

    std::optional<User> FindUser(std::int64_t id);
    std::optional<User> FindUserByLogin(std::string_view loginId);
    std::optional<User> AddUser(std::string_view loginId, std::string_view passwordHash,
                                std::string_view regType, std::string_view name, std::string_view guid,
                                std::int64_t now);

    std::set<std::int64_t> Follows(std::int64_t userId);
    // The users who follow a market.
    std::vector<std::int64_t> Followers(std::int64_t marketId);
    bool SetFollow(std::int64_t userId, std::int64_t marketId, bool follow);

    bool PutDevice(const Device& device, std::int64_t now);
    std::optional<Device> FindDevice(std::int64_t userId, std::string_view deviceId);

    std::optional<std::string> Config(std::string_view key);
    bool SetConfig(std::string_view key, std::string_view value);
    // The stored answer, with `defaults` for what was never stored.
    AppConfig LoadAppConfig(const AppConfig& defaults);
    // Without a message the one stored before stays.
    bool SetMaintenance(bool on, bool forceful, std::optional<std::string_view> message);
    bool SetRelease(std::string_view version, std::optional<std::string_view> package);

private:
    explicit Store(std::unique_ptr<Database> db) : m_db(std::move(db)) {}

    std::unique_ptr<Database> m_db;
};

}  // namespace service
