#include "platform/prefs/ProfileDatabase.h"

#include <cstdint>

#include "platform/core/Log.h"

namespace engine {
namespace {

// Another run writing holds the lock only for a one-row transaction; waiting longer would
// only stall the frame.
constexpr int kBusyTimeoutMs = 250;
// A one-key write appends a page or two to the log. Checkpoints cost two fsyncs whatever
// their size, so let the log reach about 2 MB between them, and cut it back to that size.
constexpr int kAutoCheckpointPages = 512;
constexpr int kJournalSizeLimitBytes = 2 * 1024 * 1024;

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Describe(sqlite3* db, int rc) {
    // The connection's message carries the detail ("file is not a database", the path...).
    if (db && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

ProfileOpenResult Refused(ProfileOpenStatus status, std::string reason) {
    return {status, nullptr, std::move(reason)};
}

ProfileOpenResult RefusedFor(sqlite3* db, int rc) {
    std::string reason = Describe(db, rc);
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        reason = "it is locked by another program (" + reason + ")";
    return Refused(IsDamage(rc) ? ProfileOpenStatus::Damaged : ProfileOpenStatus::Failed,
                   std::move(reason));
}

void KeepLogOnClose(sqlite3* db, bool keep) {
    int on = keep ? 1 : 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &on);
}

// Runs a one-column query and keeps the first row's value; SQLITE_OK when it ran.
int QueryFirst(sqlite3* db, const char* sql, std::int64_t* number, std::string* text) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    SqliteStatement statement(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) {
        if (number) *number = sqlite3_column_int64(raw, 0);
        if (text) {
            const unsigned char* chars = sqlite3_column_text(raw, 0);
            *text = chars ? reinterpret_cast<const char*>(chars) : "";
        }
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int QueryNumber(sqlite3* db, const char* sql, std::int64_t& out) {
    return QueryFirst(db, sql, &out, nullptr);
}

int QueryText(sqlite3* db, const char* sql, std::string& out) {
    return QueryFirst(db, sql, nullptr, &out);
}

// The marks go in with the table, so a run killed while creating the profile leaves either an
// empty file (taken as new) or a complete one, never a half-marked one.
std::string SchemaScript() {
    return "BEGIN IMMEDIATE;"
           "CREATE TABLE IF NOT EXISTS prefs ("
           "  key TEXT NOT NULL PRIMARY KEY,"
           "  kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)),"
           "  value"
           ") WITHOUT ROWID;"
           "PRAGMA application_id = " + std::to_string(kProfileApplicationId) + ";"
           "PRAGMA user_version = " + std::to_string(kProfileSchemaVersion) + ";"
           "COMMIT;";
}

std::string DurabilityScript() {
    return "PRAGMA synchronous = NORMAL;"
           "PRAGMA wal_autocheckpoint = " + std::to_string(kAutoCheckpointPages) + ";"
           "PRAGMA journal_size_limit = " + std::to_string(kJournalSizeLimitBytes) + ";";
}

} // namespace

ProfileOpenResult OpenProfileDatabase(const std::string& path) {
    const bool memory = path.empty();
    // SQLite gives names like ":memory:" and "file:..." a meaning of their own; a relative
    // path is made explicit so a profile file is always just a file.
    const std::string name = memory ? ":memory:" : path.front() == '/' ? path : "./" + path;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteConnection db(raw);
    if (rc != SQLITE_OK) return RefusedFor(raw, rc);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // Until the file is known to be ours, closing must leave it and its log exactly as found:
    // by default SQLite folds the log into the file on close and deletes it.
    KeepLogOnClose(raw, true);

    std::int64_t applicationId = 0, version = 0, objects = 0;
    rc = QueryNumber(raw, "PRAGMA application_id", applicationId);
    if (rc == SQLITE_OK) rc = QueryNumber(raw, "PRAGMA user_version", version);
    if (rc == SQLITE_OK) rc = QueryNumber(raw, "SELECT count(*) FROM sqlite_schema", objects);
    if (rc != SQLITE_OK) return RefusedFor(raw, rc);

    // A zero-byte file or one holding nothing at all is simply a profile not written yet.
    const bool fresh = applicationId == 0 && version == 0 && objects == 0;
    if (!fresh) {
        if (applicationId != kProfileApplicationId)
            return Refused(ProfileOpenStatus::Damaged,
                           "it is not a profile of this game (application id " +
                               std::to_string(applicationId) + ")");
        if (version != kProfileSchemaVersion)
            return Refused(ProfileOpenStatus::Damaged,
                           "its schema version " + std::to_string(version) + " is unknown");
        std::string check;
        rc = QueryText(raw, "PRAGMA quick_check(1)", check);
        if (rc != SQLITE_OK) return RefusedFor(raw, rc);
        if (check != "ok")
            return Refused(ProfileOpenStatus::Damaged, "it fails its integrity check: " + check);
        sqlite3_stmt* probe = nullptr;
        rc = sqlite3_prepare_v2(raw, "SELECT key, kind, value FROM prefs", -1, &probe, nullptr);
        SqliteStatement keep(probe);
        if (rc != SQLITE_OK)
            return Refused(ProfileOpenStatus::Damaged,
                           "its tables are not a profile's (" + Describe(raw, rc) + ")");
    }

    if (!memory) {
        std::string mode;
        rc = QueryText(raw, "PRAGMA journal_mode = WAL", mode);
        if (rc != SQLITE_OK) return RefusedFor(raw, rc);
        // Some file systems cannot share the log's index; the rollback journal is slower but
        // just as safe against a killed process.
        if (mode != "wal")
            Log::Warning("Profile " + path + " cannot use a write-ahead log (journal mode " + mode +
                         "); writes will be slower");
        rc = sqlite3_exec(raw, DurabilityScript().c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return RefusedFor(raw, rc);
    }
    if (fresh) {
        rc = sqlite3_exec(raw, SchemaScript().c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return RefusedFor(raw, rc);
    }
    KeepLogOnClose(raw, false);
    return {ProfileOpenStatus::Ready, std::move(db), ""};
}

} // namespace engine
