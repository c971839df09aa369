/*
 * Keeps markets, their daily results, users, follows, devices and key/value configuration in SQL
 * tables, reached through the one Database connection that a Store owns. Open creates the tables
 * before it hands the Store out, so the other methods can count on them. Lookups return nullopt
 * when there is no row, and values are bound as parameters, not pasted into the SQL. Triggers
 * number each change of a result, which lets a caller poll for the markets that changed instead of
 * rereading results.
 */
#include "service/Store.h"

#include <charconv>

namespace service {

namespace {

// Runs at each Open, and IF NOT EXISTS leaves present tables as they are, so editing a column here
// does not change an existing data file. result_changes holds one row per market, and each write
// of a result moves that row to the highest seq plus one. With market 1 at 5 and market 2 at 6, a
// new result for market 1 moves it to 7, and a reader that had seen 6 finds just market 1.
constexpr std::string_view kSchema = R"(
CREATE TABLE IF NOT EXISTS markets(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    result_minute INTEGER NOT NULL,
    colour TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS results(
    market_id INTEGER NOT NULL REFERENCES markets(id),
    day TEXT NOT NULL,
    result TEXT NOT NULL,
    declared_at INTEGER NOT NULL,
    PRIMARY KEY(market_id, day));
CREATE TABLE IF NOT EXISTS users(
    id INTEGER PRIMARY KEY,
    login_id TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    reg_type TEXT NOT NULL,
    name TEXT NOT NULL,
    guid TEXT NOT NULL,
    created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS follows(
    user_id INTEGER NOT NULL REFERENCES users(id),
    market_id INTEGER NOT NULL REFERENCES markets(id),
    PRIMARY KEY(user_id, market_id));
CREATE TABLE IF NOT EXISTS devices(
    user_id INTEGER NOT NULL REFERENCES users(id),
    device_id TEXT NOT NULL,
    installer TEXT, app_version TEXT, model TEXT, name TEXT, token TEXT, os TEXT,
    width TEXT, height TEXT, ip TEXT,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY(user_id, device_id));
CREATE TABLE IF NOT EXISTS config(
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS result_changes(
    market_id INTEGER PRIMARY KEY REFERENCES markets(id),
    seq INTEGER NOT NULL);
CREATE TRIGGER IF NOT EXISTS result_inserted AFTER INSERT ON results BEGIN
    INSERT INTO result_changes(market_id, seq)
        VALUES (new.market_id, (SELECT COALESCE(MAX(seq), 0) + 1 FROM result_changes))
        ON CONFLICT(market_id) DO UPDATE SET seq = excluded.seq;
END;
CREATE TRIGGER IF NOT EXISTS result_updated AFTER UPDATE ON results BEGIN
    INSERT INTO result_changes(market_id, seq)
        VALUES (new.market_id, (SELECT COALESCE(MAX(seq), 0) + 1 FROM result_changes))
        ON CONFLICT(market_id) DO UPDATE SET seq = excluded.seq;
END;
)";

// The first user is 1001: the client's profile defaults to user "1" before it has one, and
// that must never name somebody.
constexpr std::int64_t kFirstUserId = 1001;

// Reads by position: each SELECT passed here must list id, name, result_minute, colour in that
// order.
Market MarketAt(const Statement& row) {
    return {row.Int(0), row.Text(1), static_cast<int>(row.Int(2)), row.Text(3)};
}

// Needs the columns id, login_id, password_hash, reg_type, name, guid in this order, as both user
// lookups select them.
User UserAt(const Statement& row) {
    return {row.Int(0), row.Text(1), row.Text(2), row.Text(3), row.Text(4), row.Text(5)};
}

}  // namespace

std::unique_ptr<Store> Store::Open(const std::string& path, std::string& error) {
    auto db = Database::Open(path, error);
    if (!db) return nullptr;
    auto store = std::unique_ptr<Store>(new Store(std::move(db)));
    if (!store->CreateSchema()) {
        // The message is copied out before the return destroys the store and its connection.
        error = store->m_db->error();
        return nullptr;
    }
    return store;
}

bool Store::CreateSchema() {
    return m_db->Execute(kSchema);
}

std::vector<Market> Store::Markets() {
    Statement query(*m_db, "SELECT id, name, result_minute, colour FROM markets ORDER BY id");
    std::vector<Market> markets;
    while (query.Step()) markets.push_back(MarketAt(query));
    return markets;
}

// Text that is a whole number is taken as an id, anything else as a name. "12" looks up id 12; for
// "12 Star" the parse stops at the space, so the name is searched. Names match without regard to
// ASCII case, through the column's NOCASE collation.
std::optional<Market> Store::FindMarket(std::string_view idOrName) {
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(idOrName.data(), idOrName.data() + idOrName.size(), id);
    if (ec == std::errc() && end == idOrName.data() + idOrName.size()) return FindMarketById(id);
    Statement query(*m_db, "SELECT id, name, result_minute, colour FROM markets WHERE name = ?1");
    query.Bind(1, idOrName);
    if (!query.Step()) return std::nullopt;
    return MarketAt(query);
}

std::optional<Market> Store::FindMarketById(std::int64_t id) {
    Statement query(*m_db, "SELECT id, name, result_minute, colour FROM markets WHERE id = ?1");
    query.Bind(1, id);
    if (!query.Step()) return std::nullopt;
    return MarketAt(query);
}

// Returns the new id, or 0 when the insert fails, for example because the name exists already in
// another letter case. SQLite numbers the rows of a new table from 1, which leaves 0 free to mean
// failure.
std::int64_t Store::AddMarket(std::string_view name, int resultMinute, std::string_view colour) {
    Statement insert(*m_db, "INSERT INTO markets(name, result_minute, colour) VALUES (?1, ?2, ?3)");
    insert.Bind(1, name).Bind(2, resultMinute).Bind(3, colour);
    return insert.Run() ? m_db->LastInsertId() : 0;
}

// Without replace, a result already stored for that market and day stays, and the call still
// returns true: true means the statement ran, not that a row was written. An ignored insert fires
// no trigger, while a replacing one counts as a new change even when the text is the same.
bool Store::PutResult(std::int64_t marketId, std::string_view day, std::string_view result,
                      std::int64_t declaredAt, bool replace) {
    Statement insert(*m_db, replace ? "INSERT OR REPLACE INTO results(market_id, day, result, declared_at) "
                                      "VALUES (?1, ?2, ?3, ?4)"
                                    : "INSERT OR IGNORE INTO results(market_id, day, result, declared_at) "
                                      "VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(1, marketId).Bind(2, day).Bind(3, result).Bind(4, declaredAt);
    return insert.Run();
}

// A result may be stored ahead of its time and stays hidden until asOf reaches declared_at:
// declared at 1000, it is absent for 999 and found for 1000.
std::optional<std::string> Store::ResultOn(std::int64_t marketId, std::string_view day, std::int64_t asOf) {
    Statement query(*m_db,
                    "SELECT result FROM results WHERE market_id = ?1 AND day = ?2 AND declared_at <= ?3");
    query.Bind(1, marketId).Bind(2, day).Bind(3, asOf);
    if (!query.Step()) return std::nullopt;
    return query.Text(0);
}

// The day itself is excluded. Days compare as text, so they must be written in a form that sorts
// by date, such as YYYY-MM-DD. Days without a declared result are skipped, so the answer may lie
// well before the day asked for.
std::optional<DayResult> Store::LatestBefore(std::int64_t marketId, std::string_view day, std::int64_t asOf) {
    Statement query(*m_db,
                    "SELECT day, result FROM results WHERE market_id = ?1 AND day < ?2 AND declared_at <= ?3 "
                    "ORDER BY day DESC LIMIT 1");
    query.Bind(1, marketId).Bind(2, day).Bind(3, asOf);
    if (!query.Step()) return std::nullopt;
    return DayResult{query.Text(0), query.Text(1)};
}

// Both ends are included. Days without a declared result leave gaps rather than empty entries, and
// a range whose start is after its end gives an empty list.
std::vector<DayResult> Store::ResultsBetween(std::int64_t marketId, std::string_view fromDay,
                                             std::string_view toDay, std::int64_t asOf) {
    Statement query(*m_db,
                    "SELECT day, result FROM results WHERE market_id = ?1 AND day >= ?2 AND day <= ?3 "
                    "AND declared_at <= ?4 ORDER BY day");
    query.Bind(1, marketId).Bind(2, fromDay).Bind(3, toDay).Bind(4, asOf);
    std::vector<DayResult> results;
    while (query.Step()) results.push_back({query.Text(0), query.Text(1)});
    return results;
}

std::optional<std::string> Store::LatestDay(std::int64_t marketId) {
    Statement query(*m_db, "SELECT MAX(day) FROM results WHERE market_id = ?1");
    query.Bind(1, marketId);
    // MAX over no rows still yields one row, holding NULL, so a successful Step alone does not
    // show that there is a result. Unlike the lookups above, this one takes no asOf and counts
    // results not yet declared.
    if (!query.Step() || query.IsNull(0)) return std::nullopt;
    return query.Text(0);
}

// The caller passes the highest seq it has handled and keeps the last one returned for its next
// call. A market that changed several times in between appears once, at its latest seq, so the
// result itself has to be read afterwards.
std::vector<ResultChange> Store::ResultChangesAfter(std::int64_t seq) {
    Statement query(*m_db, "SELECT market_id, seq FROM result_changes WHERE seq > ?1 ORDER BY seq");
    query.Bind(1, seq);
    std::vector<ResultChange> changes;
    while (query.Step()) changes.push_back({query.Int(0), query.Int(1)});
    return changes;
}

// The starting point for a caller that wants only later changes. It is 0 before the first result,
// and passing 0 to ResultChangesAfter lists each market with a recorded change.
std::int64_t Store::LastResultChange() {
    Statement query(*m_db, "SELECT COALESCE(MAX(seq), 0) FROM result_changes");
    return query.Step() ? query.Int(0) : 0;
}

// SQLite changes this number when another connection commits to the file, not for this
// connection's own writes. Compare it only with earlier values from the same Store; numbers from
// different connections are unrelated.
std::int64_t Store::DataVersion() {
    Statement query(*m_db, "PRAGMA data_version");
    return query.Step() ? query.Int(0) : 0;
}

std::optional<User> Store::FindUser(std::int64_t id) {
    Statement query(*m_db,
                    "SELECT id, login_id, password_hash, reg_type, name, guid FROM users WHERE id = ?1");
    query.Bind(1, id);
    if (!query.Step()) return std::nullopt;
    return UserAt(query);
}

std::optional<User> Store::FindUserByLogin(std::string_view loginId) {
    Statement query(
        *m_db, "SELECT id, login_id, password_hash, reg_type, name, guid FROM users WHERE login_id = ?1");
    query.Bind(1, loginId);
    if (!query.Step()) return std::nullopt;
    return UserAt(query);
}

// Gives nullopt when the insert fails, as for a login id already taken.
std::optional<User> Store::AddUser(std::string_view loginId, std::string_view passwordHash,
                                   std::string_view regType, std::string_view name, std::string_view guid,
                                   std::int64_t now) {
    // The id is worked out inside the INSERT, so no other writer can take the same one between
    // reading and writing. In an empty table MAX is NULL, giving 1001 - 1 + 1 = 1001; after that,
    // a highest id of 1001 gives 1002.
    Statement insert(*m_db,
                     "INSERT INTO users(id, login_id, password_hash, reg_type, name, guid, created_at) "
                     "VALUES (COALESCE((SELECT MAX(id) FROM users), ?1 - 1) + 1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.Bind(1, kFirstUserId).Bind(2, loginId).Bind(3, passwordHash).Bind(4, regType).Bind(5, name);
    insert.Bind(6, guid).Bind(7, now);
    if (!insert.Run()) return std::nullopt;
    return FindUser(m_db->LastInsertId());
}

std::set<std::int64_t> Store::Follows(std::int64_t userId) {
    Statement query(*m_db, "SELECT market_id FROM follows WHERE user_id = ?1");
    query.Bind(1, userId);
    std::set<std::int64_t> markets;
    while (query.Step()) markets.insert(query.Int(0));
    return markets;
}

// Repeating a call does no harm: following twice, or dropping a follow that is not there, also
// returns true. OR IGNORE does not cover foreign keys, so with those enforced, following an
// unknown market fails.
bool Store::SetFollow(std::int64_t userId, std::int64_t marketId, bool follow) {
    Statement change(*m_db, follow ? "INSERT OR IGNORE INTO follows(user_id, market_id) VALUES (?1, ?2)"
                                   : "DELETE FROM follows WHERE user_id = ?1 AND market_id = ?2");
    change.Bind(1, userId).Bind(2, marketId);
    return change.Run();
}

// Replaces the whole row for this user and device, so a field left empty in d wipes what was
// stored before. The numbers bound follow the column list and must move with it.
bool Store::PutDevice(const Device& d, std::int64_t now) {
    Statement upsert(
        *m_db,
        "INSERT OR REPLACE INTO devices(user_id, device_id, installer, app_version, model, name, token, "
        "os, width, height, ip, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    upsert.Bind(1, d.UserId).Bind(2, d.DeviceId).Bind(3, d.Installer).Bind(4, d.AppVersion).Bind(5, d.Model);
    upsert.Bind(6, d.Name).Bind(7, d.Token).Bind(8, d.Os).Bind(9, d.Width).Bind(10, d.Height).Bind(11, d.Ip);
    upsert.Bind(12, now);
    return upsert.Run();
}

std::optional<Device> Store::FindDevice(std::int64_t userId, std::string_view deviceId) {
    Statement query(
        *m_db,
        "SELECT user_id, device_id, installer, app_version, model, name, token, os, width, height, ip "
        "FROM devices WHERE user_id = ?1 AND device_id = ?2");
    query.Bind(1, userId).Bind(2, deviceId);
    if (!query.Step()) return std::nullopt;
    // Filled by position, so the SELECT has to keep the order of Device's members.
    return Device{query.Int(0),  query.Text(1), query.Text(2), query.Text(3), query.Text(4), query.Text(5),
                  query.Text(6), query.Text(7), query.Text(8), query.Text(9), query.Text(10)};
}

// A key stored with an empty value gives an empty string, which is distinct from nullopt for a key
// never set.
std::optional<std::string> Store::Config(std::string_view key) {
    Statement query(*m_db, "SELECT value FROM config WHERE key = ?1");
    query.Bind(1, key);
    if (!query.Step()) return std::nullopt;
    return query.Text(0);
}

bool Store::SetConfig(std::string_view key, std::string_view value) {
    Statement upsert(*m_db, "INSERT OR REPLACE INTO config(key, value) VALUES (?1, ?2)");
    upsert.Bind(1, key).Bind(2, value);
    return upsert.Run();
}

// Lays the stored values over the defaults: a key that is missing keeps its default, and keys not
// named here are ignored. The flags are on only for exactly "1", the text SetMaintenance writes.
AppConfig Store::LoadAppConfig(const AppConfig& defaults) {
    AppConfig config = defaults;
    Statement query(*m_db, "SELECT key, value FROM config");
    while (query.Step()) {
        std::string key = query.Text(0);
        std::string value = query.Text(1);
        if (key == "maintenance.on") {
            config.MaintenanceOn = value == "1";
        } else if (key == "maintenance.forceful") {
            config.MaintenanceForceful = value == "1";
        } else if (key == "maintenance.message") {
            config.MaintenanceMessage = value;
        } else if (key == "release.version") {
            config.ReleaseVersion = value;
        } else if (key == "release.package") {
            config.ReleasePackage = value;
        } else if (key == "contact") {
            config.ContactJson = value;
        } else if (key == "scale_ratio") {
            double ratio = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ratio);
            // Text that does not begin with a number leaves the default ratio in place.
            if (ec == std::errc()) config.ScaleRatio = ratio;
        }
    }
    return config;
}

// One transaction covers the keys, so a reader never sees the new flag with the old message.
// Without a message the stored one stays; an empty message overwrites it.
bool Store::SetMaintenance(bool on, bool forceful, std::optional<std::string_view> message) {
    Database::Transaction transaction(*m_db);
    bool ok = SetConfig("maintenance.on", on ? "1" : "0") &&
              SetConfig("maintenance.forceful", forceful ? "1" : "0") &&
              (!message || SetConfig("maintenance.message", *message));
    // Commit is reached only when each write succeeded, and its own failure is returned as well.
    return ok && transaction.Commit();
}

// Without a package the earlier one stays and is then paired with the new version: storing "1.1"
// alone keeps the package saved with "1.0".
bool Store::SetRelease(std::string_view version, std::optional<std::string_view> package) {
    Database::Transaction transaction(*m_db);
    bool ok = SetConfig("release.version", version) && (!package || SetConfig("release.package", *package));
    return ok && transaction.Commit();
}

}  // namespace service
