/*
 * Keeps typed preferences in an SQLite table, one row per key holding a kind number and a value,
 * with the rows already read held in memory. Opening a file that cannot be used falls back to an
 * in-memory store, so the caller still gets a store to talk to. Getters go through Impl::Lookup(),
 * which fills the cache, and then through a reader that accepts only its own kind. Setters and
 * deletes drop the cached rows they touch before running their prepared statement. SQLite failures
 * go through Impl::Report() and come back to the caller as defaults, false or a shorter list.
 */
#include "platform/prefs/PreferenceStore.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/prefs/DamagedFile.h"
#include "platform/prefs/ProfileDatabase.h"
#include "platform/prefs/SqliteHandles.h"

namespace engine {
namespace {

// The value column must directly follow the kind column in this query and in kEntriesSql, because
// RowFrom() reads the two as neighbours: columns 0 and 1 here, 1 and 2 there.
constexpr const char* kSelectSql = "SELECT kind, value FROM prefs WHERE key = ?1";
// A second write to a key replaces kind and value together in the same row, so after SetInt and
// then SetString the key is a string and GetInt gives its default.
constexpr const char* kUpsertSql =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";
constexpr const char* kEntriesSql = "SELECT key, kind, value FROM prefs ORDER BY key";

// The length comes from SQLite, not from a terminator, so zero bytes inside a text survive. A
// zero-length value arrives as a null pointer and becomes an empty string. The bytes are copied
// because SQLite's pointer is good only until the statement moves on.
std::string ColumnString(sqlite3_stmt* row, int column) {
    const auto* chars = static_cast<const char*>(sqlite3_column_blob(row, column));
    const int bytes = sqlite3_column_bytes(row, column);
    return chars ? std::string(chars, static_cast<std::size_t>(bytes)) : std::string();
}

// A row's kind and value as SQLite gave them, so a cached row reads exactly as a fresh one.
struct StoredRow {
    int kind = 0;
    int type = SQLITE_NULL;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
};

StoredRow RowFrom(sqlite3_stmt* row, int kindColumn) {
    StoredRow stored;
    stored.kind = sqlite3_column_int(row, kindColumn);
    // The type is taken before the value is fetched, since a fetch that converts the value would
    // leave the reported type undefined.
    stored.type = sqlite3_column_type(row, kindColumn + 1);
    switch (stored.type) {
    case SQLITE_INTEGER: stored.integer = sqlite3_column_int64(row, kindColumn + 1); break;
    case SQLITE_FLOAT: stored.real = sqlite3_column_double(row, kindColumn + 1); break;
    case SQLITE_TEXT: stored.text = ColumnString(row, kindColumn + 1); break;
    // NULL and blob values keep just their type, which is enough for the readers: ReadFloat()
    // turns NULL into NaN, and a blob is refused by all three.
    default: break;
    }
    return stored;
}

// Both the kind and SQLite's own type must fit. A row holding 3000000000 is above 2147483647 and
// yields nothing, so GetInt() returns the caller's default although HasKey() still says true.
std::optional<int> ReadInt(const StoredRow& row) {
    if (row.kind != static_cast<int>(PreferenceKind::Int) || row.type != SQLITE_INTEGER)
        return std::nullopt;
    // Only a hand-edited file holds more than 32 bits; such a value is not ours to cut down.
    if (row.integer < std::numeric_limits<int>::min() || row.integer > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(row.integer);
}

std::optional<float> ReadFloat(const StoredRow& row) {
    if (row.kind != static_cast<int>(PreferenceKind::Float)) return std::nullopt;
    // SQLite stores NaN as NULL; every other float survives the trip through a double.
    switch (row.type) {
    case SQLITE_FLOAT: return static_cast<float>(row.real);
    case SQLITE_NULL: return std::numeric_limits<float>::quiet_NaN();
    default: return std::nullopt;
    }
}

std::optional<std::string> ReadString(const StoredRow& row) {
    if (row.kind != static_cast<int>(PreferenceKind::String) || row.type != SQLITE_TEXT)
        return std::nullopt;
    return row.text;
}

// to_chars writes the shortest text that reads back as the same float, so 0.1f gives "0.1" and not
// the digits of its double. It adds no terminator, hence the string is cut at result.ptr.
std::string FloatText(float value) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The row's value as an entry, or nothing when it holds no valid value of its kind.
std::optional<PreferenceEntry> EntryFrom(const StoredRow& row, std::string key) {
    // Starts as Int, so only the other two branches set the kind. Each reader accepts a single
    // kind, so at most one of them matches and their order does not matter.
    PreferenceEntry entry{std::move(key), PreferenceKind::Int, {}};
    if (auto i = ReadInt(row)) {
        entry.value = std::to_string(*i);
    } else if (auto f = ReadFloat(row)) {
        entry.kind = PreferenceKind::Float;
        entry.value = FloatText(*f);
    } else if (auto s = ReadString(row)) {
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
    // Reached by a value that none of the cases names.
    return "int";
}

struct PreferenceStore::Impl {
    std::string path;
    SqliteConnection db;
    // Declared after db, so that these are destroyed before the connection they were prepared on.
    SqliteStatement select, upsert, remove, removeAll, entries;
    // Failure kinds (SQLite's primary result codes) already reported: a full disk would
    // otherwise fill the log with one line per frame.
    mutable std::set<int> reported;
    // Rows already read, absent keys included (the HUD asks for a best time every frame and
    // each SQLite read takes the file's read lock). Every write or delete drops what it
    // touches, so a read after it goes to the file; this store is the profile's only writer
    // while it is open.
    mutable std::unordered_map<std::string, std::optional<StoredRow>> cache;

    // The statements are finalized first, so none is left on the connection while the log is
    // folded into the file and db closes afterwards. The result is ignored: whatever a passive
    // checkpoint leaves in the log is still there for the next open. db is null when opening
    // failed.
    ~Impl() {
        select.reset();
        upsert.reset();
        remove.reset();
        removeAll.reset();
        entries.reset();
        if (db && !path.empty())
            sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }

    // On failure raw stays null and the statement is left empty. The persistent flag tells SQLite
    // that the statement will be kept and reused for a long time.
    bool Prepare(SqliteStatement& statement, const char* sql) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        statement.reset(raw);
        return rc == SQLITE_OK;
    }

    // Stops at the first failure. It also serves as a check of the table, since preparing fails
    // when prefs or one of the named columns is missing.
    bool PrepareAll() {
        return Prepare(select, kSelectSql) && Prepare(upsert, kUpsertSql) &&
               Prepare(remove, kDeleteSql) && Prepare(removeAll, kDeleteAllSql) &&
               Prepare(entries, kEntriesSql);
    }

    // The low byte of an extended code is its primary code: 266 and 778, a failed read and a
    // failed write, both give 10 and share one log line. Call this before any further SQLite call
    // on db, because sqlite3_errmsg describes the latest one.
    void Report(const char* what, int rc) const {
        if (!reported.insert(rc & 0xff).second) return;
        Log::Error(std::string("Profile ") + (path.empty() ? "(in memory)" : path) + ": cannot " +
                   what + " (" + sqlite3_errmsg(db.get()) +
                   "); the game goes on, and further failures of this kind are not logged");
    }

    // Steps a write to completion; in autocommit mode that is one durable transaction.
    bool Run(const StatementUse& use, const char* what) {
        // These statements return no rows, so any result but SQLITE_DONE is a failure.
        const int rc = sqlite3_step(use.get());
        if (rc == SQLITE_DONE) return true;
        Report(what, rc);
        return false;
    }

    // The row stored under `key`, or null when there is none or it cannot be read.
    const StoredRow* Lookup(const std::string& key) const {
        // An entry without a row means the key is known to be absent. The returned pointer leads
        // into the cache: adding other keys leaves it valid, but a write or delete of this key
        // ends it, so callers must finish with the row first.
        if (auto it = cache.find(key); it != cache.end()) return it->second ? &*it->second : nullptr;
        StatementUse use(select);
        // SQLITE_STATIC makes SQLite use the key's bytes in place, so the string must outlive the
        // step; the caller's reference does.
        sqlite3_bind_text(use.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(use.get());
        if (rc == SQLITE_ROW) return &*cache.emplace(key, RowFrom(use.get(), 0)).first->second;
        // A failed read is not remembered: the next one tries the file again.
        if (rc == SQLITE_DONE) cache.emplace(key, std::nullopt);
        else Report("read a value", rc);
        return nullptr;
    }

    // Binds key and kind itself and leaves ?3 to bindValue, which must therefore bind exactly that
    // parameter.
    template <class Bind>
    bool Write(const std::string& key, PreferenceKind kind, Bind bindValue) {
        StatementUse use(upsert);
        sqlite3_bind_text(use.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(use.get(), 2, static_cast<int>(kind));
        bindValue(use.get());
        // Dropped whether or not the write succeeds, so after a failure the next read shows what
        // the file really holds.
        cache.erase(key);
        return Run(use, "write a value");
    }

    // An absent key, a failed read and a value of another kind all end in def: after
    // SetString("best", "12"), GetInt("best", 7) returns 7, as nothing is converted.
    template <class Read, class T>
    T Get(const std::string& key, Read read, T def) const {
        const StoredRow* row = Lookup(key);
        if (!row) return def;
        auto value = read(*row);
        return value ? std::move(*value) : def;
    }
};

PreferenceStore::PreferenceStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PreferenceStore::~PreferenceStore() = default;

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() {
    // The path stays empty, which InMemory(), Checkpoint() and the destructor take as the sign
    // that there is no file.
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
    // A bare file name has no parent folder, and creating an empty path would report an error. A
    // folder that already exists is no error.
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) return inMemory("cannot create its folder (" + ec.message() + ")");

    ProfileOpenResult opened = OpenProfileDatabase(path);
    if (opened.status == ProfileOpenStatus::Damaged) {
        std::string error;
        // The sidecars move along with the file, since an old log left at this path would be
        // applied to the new database. If the move fails the store goes to memory rather than
        // touching the damaged file.
        const auto movedTo = MoveDamagedFileAside(path, kProfileSidecars, error);
        if (!movedTo) return inMemory(opened.reason + ", and it cannot be moved aside (" + error + ")");
        Log::Error("Profile " + path + " cannot be used: " + opened.reason + ". Moved it to " +
                   *movedTo + " and started a new profile");
        // Tried once more only; if this open is not Ready either, the check below falls back to
        // memory.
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
    // The text is captured by reference and bound in place, which works because Write() runs the
    // statement before it returns.
    return impl_->Write(key, PreferenceKind::String, [&value](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    });
}

// True for a row of any kind, even one whose value no getter accepts; false also when the read
// failed.
bool PreferenceStore::HasKey(const std::string& key) const { return impl_->Lookup(key) != nullptr; }

bool PreferenceStore::DeleteKey(const std::string& key) {
    StatementUse use(impl_->remove);
    sqlite3_bind_text(use.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    // If the delete then fails, the next read finds the row in the file again.
    impl_->cache.erase(key);
    return impl_->Run(use, "delete a value");
}

bool PreferenceStore::DeleteAll() {
    StatementUse use(impl_->removeAll);
    impl_->cache.clear();
    return impl_->Run(use, "delete all values");
}

// Reads the table itself, past the cache, in key order. Rows without a valid value of their kind
// are left out, and after an error the list holds what was read up to then.
std::vector<PreferenceEntry> PreferenceStore::Entries() const {
    std::vector<PreferenceEntry> list;
    StatementUse use(impl_->entries);
    int rc;
    while ((rc = sqlite3_step(use.get())) == SQLITE_ROW)
        if (auto entry = EntryFrom(RowFrom(use.get(), 1), ColumnString(use.get(), 0)))
            list.push_back(std::move(*entry));
    if (rc != SQLITE_DONE) impl_->Report("list the values", rc);
    return list;
}

// Unlike HasKey(), this gives nothing for a row that exists but holds no valid value of its kind.
std::optional<PreferenceEntry> PreferenceStore::Find(const std::string& key) const {
    const StoredRow* row = impl_->Lookup(key);
    if (!row) return std::nullopt;
    return EntryFrom(*row, key);
}

// A passive checkpoint does not wait for other readers or writers, so success does not mean that
// the whole log was folded in.
void PreferenceStore::Checkpoint() {
    if (impl_->path.empty()) return;
    const int rc = sqlite3_wal_checkpoint_v2(impl_->db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                             nullptr, nullptr);
    if (rc != SQLITE_OK) impl_->Report("fold its log into the file", rc);
}

const std::string& PreferenceStore::Path() const { return impl_->path; }

// After OpenFile() this tells whether the store fell back to memory, in which case Path() is empty
// too.
bool PreferenceStore::InMemory() const { return impl_->path.empty(); }

} // namespace engine
