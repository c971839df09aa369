/*
 * Runs SQL over one libpqxx connection, turning a failed statement's exception into a false result
 * and a message in m_error. Prepare gives each distinct text a name on the server and hands back a
 * query that collects values and walks the rows. Statements join the transaction Begin opened, or
 * run on their own when none is open. Queries hold a reference to the database, so it must outlive
 * them; they reach the session through it and so follow a reconnect.
 */
#include "service/PostgresDatabase.h"

#include <charconv>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

namespace service {

namespace {

// What went wrong, in one line: the server's message without libpqxx's trailing newline.
std::string Reason(const std::exception& fault) {
    std::string text = fault.what();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

struct PostgresDatabase::Session {
    explicit Session(const std::string& uri) : connection(uri) {}
    // Declared before the transaction so that it is destroyed after it: a pqxx transaction must
    // not outlive its connection.
    pqxx::connection connection;
    std::unique_ptr<pqxx::work> transaction;  // while one is open
};

// The values are kept as text, as the server reads them, and sent at the first step; the rows
// come back whole.
class PostgresDatabase::PostgresQuery : public Query {
public:
    PostgresQuery(PostgresDatabase& database, std::string name)
        : m_database(database), m_name(std::move(name)) {}

    void Bind(int index, std::string_view text) override { Slot(index) = std::string(text); }
    void Bind(int index, std::int64_t number) override { Slot(index) = std::to_string(number); }
    void BindNull(int index) override { Slot(index).reset(); }

    bool Step() override {
        // A failed run counts as executed too: later steps find no rows and return false without
        // sending it again.
        if (!m_executed && !Execute()) return false;
        // m_row starts before the first row: with two rows the steps move it to 0 and 1, and the
        // third returns false.
        if (m_row + 1 >= static_cast<long>(m_result.size())) return false;
        ++m_row;
        return true;
    }
    // Sends the statement at every call; a Step afterwards reads these rows instead of running it
    // again.
    bool Run() override { return Execute(); }

    std::string Text(int column) const override {
        const auto field = Field(column);
        return field.is_null() ? std::string() : std::string(field.c_str(), field.size());
    }
    std::int64_t Int(int column) const override {
        const auto field = Field(column);
        std::int64_t number = 0;
        // NULL and text that does not start with a number leave 0; IsNull tells a NULL from a real
        // zero.
        if (!field.is_null()) std::from_chars(field.c_str(), field.c_str() + field.size(), number);
        return number;
    }
    bool IsNull(int column) const override { return Field(column).is_null(); }

private:
    // Indexes count from 1. Binding 3 first grows the list to three, and slots 1 and 2 stay NULL
    // until bound.
    std::optional<std::string>& Slot(int index) {
        if (index < 1) index = 1;
        if (m_values.size() < static_cast<std::size_t>(index)) m_values.resize(index);
        return m_values[index - 1];
    }
    // Needs a Step that returned true: before it m_row is -1 and names no row.
    pqxx::field Field(int column) const { return m_result[m_row][column]; }

    bool Execute() {
        m_executed = true;
        // An empty name marks a statement that Prepare could not prepare; its reason is already in
        // m_error.
        if (m_name.empty()) return false;
        std::vector<const char*> values;
        // These point into m_values, and the parameters refer to this vector, so both must stay
        // unchanged until the last try. A null pointer is sent as SQL NULL.
        for (const auto& value : m_values) values.push_back(value ? value->c_str() : nullptr);
        auto parameters = pqxx::prepare::make_dynamic_params(values);
        // A connection the server dropped (it restarted, or cut idle ones) is opened again:
        // outside a transaction that is this statement's second try.
        for (int attempt = 0;; ++attempt) {
            try {
                if (m_database.m_session->transaction) {
                    m_result = m_database.m_session->transaction->exec_prepared(m_name, parameters);
                } else {
                    pqxx::nontransaction work(m_database.m_session->connection);
                    m_result = work.exec_prepared(m_name, parameters);
                }
                return true;
            } catch (const pqxx::broken_connection& fault) {
                m_database.m_error = Reason(fault);
                // Inside a transaction there is no second try: a new connection would not have the
                // transaction's earlier statements.
                if (attempt > 0 || m_database.m_session->transaction || !m_database.Reconnect()) break;
            } catch (const std::exception& fault) {
                m_database.m_error = Reason(fault);
                break;
            }
        }
        m_result = pqxx::result();
        return false;
    }

    PostgresDatabase& m_database;
    std::string m_name;
    std::vector<std::optional<std::string>> m_values;
    pqxx::result m_result;
    long m_row = -1;
    bool m_executed = false;
};

engine::Result<std::unique_ptr<Database>> PostgresDatabase::Open(const std::string& uri) {
    // The constructor is private, which rules out make_unique here.
    auto database = std::unique_ptr<PostgresDatabase>(new PostgresDatabase(uri));
    if (!database->Reconnect()) return engine::Failure(database->m_error);
    return std::unique_ptr<Database>(std::move(database));
}

PostgresDatabase::PostgresDatabase(std::string uri) : m_uri(std::move(uri)) {}

bool PostgresDatabase::Reconnect() {
    try {
        auto session = std::make_unique<Session>(m_uri);
        // "relation already exists, skipping" and the like are not worth a line.
        pqxx::nontransaction(session->connection).exec("SET client_min_messages TO warning");
        // The statements this connection had, under the same names, prepared again at first use.
        for (const auto& [sql, name] : m_prepared) session->connection.prepare(name, sql);
        // Replaced only once the new session is complete, so a failed attempt leaves the current
        // one in place.
        m_session = std::move(session);
        return true;
    } catch (const std::exception& fault) {
        m_error = Reason(fault);
        return false;
    }
}

PostgresDatabase::~PostgresDatabase() = default;

// A dropped connection is reported like any other failure, without a second try.
bool PostgresDatabase::Execute(std::string_view sql) {
    try {
        if (m_session->transaction) {
            m_session->transaction->exec(std::string(sql));
        } else {
            pqxx::nontransaction work(m_session->connection);
            work.exec(std::string(sql));
        }
        return true;
    } catch (const std::exception& fault) {
        m_error = Reason(fault);
        return false;
    }
}

std::unique_ptr<Query> PostgresDatabase::Prepare(std::string_view sql) {
    auto found = m_prepared.find(sql);
    if (found == m_prepared.end()) {
        // Entries are not removed from the map, so its size gives a fresh name: the third distinct
        // text becomes "s3".
        std::string name = "s" + std::to_string(m_prepared.size() + 1);
        try {
            m_session->connection.prepare(name, std::string(sql));
        } catch (const std::exception& fault) {
            m_error = Reason(fault);
            return std::make_unique<PostgresQuery>(*this, std::string());
        }
        found = m_prepared.emplace(std::string(sql), std::move(name)).first;
    }
    return std::make_unique<PostgresQuery>(*this, found->second);
}

bool PostgresDatabase::Begin() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            m_session->transaction = std::make_unique<pqxx::work>(m_session->connection);
            // The server frees this lock when the transaction ends, by commit or rollback; until
            // then another writer's Begin waits here.
            m_session->transaction->exec("SELECT pg_advisory_xact_lock(" + std::to_string(kWriterLock) + ")");
            return true;
        } catch (const pqxx::broken_connection& fault) {
            m_error = Reason(fault);
            // Cleared before reconnecting, so that no later statement takes the dead transaction
            // for an open one.
            m_session->transaction.reset();
            if (attempt > 0 || !Reconnect()) return false;
        } catch (const std::exception& fault) {
            m_error = Reason(fault);
            m_session->transaction.reset();
            return false;
        }
    }
    return false;
}

bool PostgresDatabase::CommitWork() {
    // Taken out of the session first, so whether or not the commit succeeds, later statements run
    // outside it and a Rollback finds nothing to do.
    auto transaction = std::move(m_session->transaction);
    if (!transaction) return false;
    try {
        transaction->commit();
        return true;
    } catch (const std::exception& fault) {
        m_error = Reason(fault);
        return false;
    }
}

void PostgresDatabase::Rollback() {
    auto transaction = std::move(m_session->transaction);
    if (!transaction) return;
    try {
        // A failure here is ignored: if the connection is gone, the server discards the
        // uncommitted work itself.
        transaction->abort();
    } catch (const std::exception&) {
    }
}

}  // namespace service
