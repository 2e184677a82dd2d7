#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include <sqlite3.h>
#include <sys/resource.h>

#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/TempFolder.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::PreferenceStore;

namespace {

void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void WriteRealProfile(const std::string& path) {
    auto store = PreferenceStore::OpenFile(path);
    for (int i = 0; i < 300; ++i)
        store->SetString("CarName" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
}

struct DamageCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    bool setAside;
    const char* reason; // part of the error line
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const DamageCase kDamageCases[] = {
    {"GarbageBytes",
     [](const std::string& path) {
         std::string junk;
         while (junk.size() < 8192) junk += "this is not a profile at all\n";
         WriteBytes(path, junk);
         WriteBytes(path + "-wal", "stale log");
     },
     true, "not a database"},
    {"TruncatedProfile",
     [](const std::string& path) {
         WriteRealProfile(path);
         std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
     },
     true, "cannot be used"},
    {"ForeignDatabase", [](const std::string& path) { RunSql(path, "CREATE TABLE notes (x TEXT);"); },
     true, "not a profile of this game"},
    {"NewerSchema",
     [](const std::string& path) {
         WriteRealProfile(path);
         RunSql(path, "PRAGMA user_version = 2;");
     },
     true, "schema version 2 is unknown"},
    {"ZeroBytes", [](const std::string& path) { WriteBytes(path, ""); }, false, ""},
};

class DamagedProfile : public testing::TestWithParam<DamageCase> {};

} // namespace

TEST_P(DamagedProfile, IsSetAsideWithOneErrorAndANewProfileWorks) {
    const DamageCase& c = GetParam();
    TempFolder dir;
    const std::string path = dir / "profile.db";
    c.make(path);
    const std::string original = ReadBytes(path);
    const std::string originalLog = std::filesystem::exists(path + "-wal") ? ReadBytes(path + "-wal") : "";

    LogCapture log;
    {
        auto store = PreferenceStore::OpenFile(path);
        ASSERT_FALSE(store->InMemory());
        EXPECT_EQ(store->Path(), path);
        EXPECT_FALSE(store->HasKey("CarName0"));
        EXPECT_TRUE(store->SetInt("TotalCoins", 250));
    }
    const auto aside = dir.FilesStartingWith("profile.db.damaged-");
    if (!c.setAside) {
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_TRUE(aside.empty());
    } else {
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        const std::string& line = log.lines().back().text;
        EXPECT_NE(line.find(path), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        ASSERT_FALSE(aside.empty());
        EXPECT_NE(line.find(dir / aside.front()), std::string::npos) << line;
        EXPECT_EQ(ReadBytes(dir / aside.front()), original);
        if (!originalLog.empty()) {
            EXPECT_EQ(ReadBytes(dir / (aside.front() + "-wal")), originalLog);
            EXPECT_FALSE(std::filesystem::exists(path + "-wal") &&
                         ReadBytes(path + "-wal") == originalLog);
        }
    }
    // The new profile is a real one: it keeps its value and opens cleanly next time.
    auto reopened = PreferenceStore::OpenFile(path);
    EXPECT_EQ(reopened->GetInt("TotalCoins"), 250);
    EXPECT_EQ(log.Count(LogLevel::Error), c.setAside ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(PreferenceStore, DamagedProfile, testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreferenceStore, DamagedTwiceInOneSecondKeepsBothCopies) {
    TempFolder dir;
    const std::string path = dir / "profile.db";
    WriteBytes(path, std::string(4096, 'x'));
    PreferenceStore::OpenFile(path).reset();
    WriteBytes(path, std::string(4096, 'y'));
    PreferenceStore::OpenFile(path).reset();
    const auto aside = dir.FilesStartingWith("profile.db.damaged-");
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_NE(ReadBytes(dir / aside[0]), ReadBytes(dir / aside[1]));
}

TEST(PreferenceStore, AnUnusableFolderFallsBackToMemory) {
    TempFolder dir;
    WriteBytes(dir / "data", "a file where a folder should be");
    LogCapture log;
    auto store = PreferenceStore::OpenFile(dir / "data/tolvex/profile.db");
    EXPECT_TRUE(store->InMemory());
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_NE(log.lines()[0].text.find(dir / "data/tolvex/profile.db"), std::string::npos);
    EXPECT_TRUE(store->SetInt("TotalGems", 3));
    EXPECT_EQ(store->GetInt("TotalGems"), 3);
    EXPECT_EQ(ReadBytes(dir / "data"), "a file where a folder should be");
}

TEST(PreferenceStore, AProfileLockedByAnotherRunIsLeftAlone) {
    TempFolder dir;
    const std::string path = dir / "profile.db";
    PreferenceStore::OpenFile(path)->SetInt("TotalCoins", 40);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        LogCapture log;
        auto store = PreferenceStore::OpenFile(path);
        EXPECT_TRUE(store->InMemory());
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_NE(log.lines()[0].text.find("locked"), std::string::npos) << log.lines()[0].text;
    }
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(dir.FilesStartingWith("profile.db.damaged-").empty());
    EXPECT_EQ(PreferenceStore::OpenFile(path)->GetInt("TotalCoins"), 40);
}

// A write the disk refuses (full, or over the size limit) is reported once and costs only
// that write; the store works again once the disk does.
TEST(PreferenceStore, WriteFailuresAreLoggedOnceAndTheGameGoesOn) {
    TempFolder dir;
    const std::string path = dir / "profile.db";
    auto store = PreferenceStore::OpenFile(path);
    ASSERT_TRUE(store->SetInt("TotalCoins", 1));

    LogCapture log;
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
    const bool first = store->SetInt("TotalCoins", 2);
    const bool second = store->SetString("Race_Type", "Circuit");
    const int readWhileFull = store->GetInt("TotalCoins");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(readWhileFull, 1);
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_NE(log.lines()[0].text.find(path), std::string::npos);

    EXPECT_TRUE(store->SetInt("TotalGems", 5));
    store.reset();
    auto reopened = PreferenceStore::OpenFile(path);
    EXPECT_EQ(reopened->GetInt("TotalCoins"), 1);
    EXPECT_FALSE(reopened->HasKey("Race_Type"));
    EXPECT_EQ(reopened->GetInt("TotalGems"), 5);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}
