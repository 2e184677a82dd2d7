#include "platform/prefs/PreferenceStore.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/prefs/DamagedFile.h"
#include "platform/prefs/ProfileDatabase.h"
#include "platform/prefs/SqliteHandles.h"

namespace engine {
namespace {

constexpr const char* kSelectSql = "SELECT kind, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsertSql =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";
constexpr const char* kEntriesSql = "SELECT key, kind, value FROM prefs ORDER BY key";

std::string ColumnString(sqlite3_stmt* row, int column) {
    const auto* chars = static_cast<const char*>(sqlite3_column_blob(row, column));
    const int bytes = sqlite3_column_bytes(row, column);
    return chars ? std::string(chars, static_cast<std::size_t>(bytes)) : std::string();
}

std::optional<int> ReadInt(sqlite3_stmt* row, int kindColumn) {
    if (sqlite3_column_int(row, kindColumn) != static_cast<int>(PreferenceKind::Int) ||
        sqlite3_column_type(row, kindColumn + 1) != SQLITE_INTEGER)
        return std::nullopt;
    const std::int64_t value = sqlite3_column_int64(row, kindColumn + 1);
    // Only a hand-edited file holds more than 32 bits; such a value is not ours to cut down.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<float> ReadFloat(sqlite3_stmt* row, int kindColumn) {
    if (sqlite3_column_int(row, kindColumn) != static_cast<int>(PreferenceKind::Float))
        return std::nullopt;
    // SQLite stores NaN as NULL; every other float survives the trip through a double.
    switch (sqlite3_column_type(row, kindColumn + 1)) {
    case SQLITE_FLOAT: return static_cast<float>(sqlite3_column_double(row, kindColumn + 1));
    case SQLITE_NULL: return std::numeric_limits<float>::quiet_NaN();
    default: return std::nullopt;
    }
}

std::optional<std::string> ReadString(sqlite3_stmt* row, int kindColumn) {
    if (sqlite3_column_int(row, kindColumn) != static_cast<int>(PreferenceKind::String) ||
        sqlite3_column_type(row, kindColumn + 1) != SQLITE_TEXT)
        return std::nullopt;
    return ColumnString(row, kindColumn + 1);
}

std::string FloatText(float value) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The row's value as an entry, or nothing when it holds no valid value of its kind.
std::optional<PreferenceEntry> EntryFrom(sqlite3_stmt* row, std::string key, int kindColumn) {
    PreferenceEntry entry{std::move(key), PreferenceKind::Int, {}};
    if (auto i = ReadInt(row, kindColumn)) {
        entry.value = std::to_string(*i);
    } else if (auto f = ReadFloat(row, kindColumn)) {
        entry.kind = PreferenceKind::Float;
        entry.value = FloatText(*f);
    } else if (auto s = ReadString(row, kindColumn)) {
        entry.kind = PreferenceKind::String;
        entry.value = std::move(*s);
    } else {
        return std::nullopt;
    }
    return entry;
}

} // namespace

const char* PreferenceKindName(PreferenceKind kind) {
    switch (kind) {
    case PreferenceKind::Int: return "int";
    case PreferenceKind::Float: return "float";
    case PreferenceKind::String: return "string";
    }
    return "int";
}

struct PreferenceStore::Impl {
    std::string path;
    SqliteConnection db;
    SqliteStatement select, upsert, remove, removeAll, entries;
    // Failure kinds (SQLite's primary result codes) already reported: a full disk would
    // otherwise fill the log with one line per frame.
    mutable std::set<int> reported;

    ~Impl() {
        select.reset();
        upsert.reset();
        remove.reset();
        removeAll.reset();
        entries.reset();
        if (db && !path.empty())
            sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }

    bool Prepare(SqliteStatement& statement, const char* sql) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        statement.reset(raw);
        return rc == SQLITE_OK;
    }

    bool PrepareAll() {
        return Prepare(select, kSelectSql) && Prepare(upsert, kUpsertSql) &&
               Prepare(remove, kDeleteSql) && Prepare(removeAll, kDeleteAllSql) &&
               Prepare(entries, kEntriesSql);
    }

    void Report(const char* what, int rc) const {
        if (!reported.insert(rc & 0xff).second) return;
        Log::Error(std::string("Profile ") + (path.empty() ? "(in memory)" : path) + ": cannot " +
                   what + " (" + sqlite3_errmsg(db.get()) +
                   "); the game goes on, and further failures of this kind are not logged");
    }

    // Steps a write to completion; in autocommit mode that is one durable transaction.
    bool Run(const StatementUse& use, const char* what) {
        const int rc = sqlite3_step(use.get());
        if (rc == SQLITE_DONE) return true;
        Report(what, rc);
        return false;
    }

    // Steps the lookup of `key`; true with the row ready to read when it exists.
    bool Lookup(const StatementUse& use, const std::string& key) const {
        sqlite3_bind_text(use.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(use.get());
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Report("read a value", rc);
        return false;
    }

    template <class Bind>
    bool Write(const std::string& key, PreferenceKind kind, Bind bindValue) {
        StatementUse use(upsert);
        sqlite3_bind_text(use.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(use.get(), 2, static_cast<int>(kind));
        bindValue(use.get());
        return Run(use, "write a value");
    }

    template <class Read, class T>
    T Get(const std::string& key, Read read, T def) const {
        StatementUse use(select);
        if (!Lookup(use, key)) return def;
        auto value = read(use.get(), 0);
        return value ? std::move(*value) : def;
    }
};

PreferenceStore::PreferenceStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PreferenceStore::~PreferenceStore() = default;

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() {
    auto impl = std::make_unique<Impl>();
    ProfileOpenResult opened = OpenProfileDatabase("");
    impl->db = std::move(opened.db);
    // Only a failure to allocate memory could stop this; then every call reports and defaults.
    if (!impl->db || !impl->PrepareAll())
        Log::Error("Profile (in memory): cannot be created (" + opened.reason + ")");
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(impl)));
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenFile(const std::string& path) {
    namespace fs = std::filesystem;
    const auto inMemory = [&](const std::string& why) {
        Log::Error("Profile " + path + ": " + why + "; this run keeps the profile in memory only");
        return OpenInMemory();
    };

    if (path.empty()) return inMemory("no file name given");
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) return inMemory("cannot create its folder (" + ec.message() + ")");

    ProfileOpenResult opened = OpenProfileDatabase(path);
    if (opened.status == ProfileOpenStatus::Damaged) {
        std::string error;
        const auto movedTo = MoveDamagedFileAside(path, kProfileSidecars, error);
        if (!movedTo) return inMemory(opened.reason + ", and it cannot be moved aside (" + error + ")");
        Log::Error("Profile " + path + " cannot be used: " + opened.reason + ". Moved it to " +
                   *movedTo + " and started a new profile");
        opened = OpenProfileDatabase(path);
    }
    if (opened.status != ProfileOpenStatus::Ready) return inMemory("cannot be opened: " + opened.reason);

    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->db = std::move(opened.db);
    if (!impl->PrepareAll())
        return inMemory(std::string("cannot be read (") + sqlite3_errmsg(impl->db.get()) + ")");
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(impl)));
}

int PreferenceStore::GetInt(const std::string& key, int def) const {
    return impl_->Get(key, ReadInt, def);
}

float PreferenceStore::GetFloat(const std::string& key, float def) const {
    return impl_->Get(key, ReadFloat, def);
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& def) const {
    return impl_->Get(key, ReadString, def);
}

bool PreferenceStore::SetInt(const std::string& key, int value) {
    return impl_->Write(key, PreferenceKind::Int,
                        [value](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value); });
}

bool PreferenceStore::SetFloat(const std::string& key, float value) {
    return impl_->Write(key, PreferenceKind::Float, [value](sqlite3_stmt* s) {
        sqlite3_bind_double(s, 3, static_cast<double>(value));
    });
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
    return impl_->Write(key, PreferenceKind::String, [&value](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    });
}

bool PreferenceStore::HasKey(const std::string& key) const {
    StatementUse use(impl_->select);
    return impl_->Lookup(use, key);
}

bool PreferenceStore::DeleteKey(const std::string& key) {
    StatementUse use(impl_->remove);
    sqlite3_bind_text(use.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return impl_->Run(use, "delete a value");
}

bool PreferenceStore::DeleteAll() {
    StatementUse use(impl_->removeAll);
    return impl_->Run(use, "delete all values");
}

std::vector<PreferenceEntry> PreferenceStore::Entries() const {
    std::vector<PreferenceEntry> list;
    StatementUse use(impl_->entries);
    int rc;
    while ((rc = sqlite3_step(use.get())) == SQLITE_ROW)
        if (auto entry = EntryFrom(use.get(), ColumnString(use.get(), 0), 1))
            list.push_back(std::move(*entry));
    if (rc != SQLITE_DONE) impl_->Report("list the values", rc);
    return list;
}

std::optional<PreferenceEntry> PreferenceStore::Find(const std::string& key) const {
    StatementUse use(impl_->select);
    if (!impl_->Lookup(use, key)) return std::nullopt;
    return EntryFrom(use.get(), key, 0);
}

void PreferenceStore::Checkpoint() {
    if (impl_->path.empty()) return;
    const int rc = sqlite3_wal_checkpoint_v2(impl_->db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                             nullptr, nullptr);
    if (rc != SQLITE_OK) impl_->Report("fold its log into the file", rc);
}

const std::string& PreferenceStore::Path() const { return impl_->path; }

bool PreferenceStore::InMemory() const { return impl_->path.empty(); }

} // namespace engine
