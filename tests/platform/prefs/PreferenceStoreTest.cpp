#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/TempFolder.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::PreferenceKind;
using engine::PreferenceStore;

namespace {

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

const std::string kSqlishKey = "'; DROP TABLE x; --";

// Every kind at its awkward values; written once, checked live and after reopening.
struct Sample {
    void Write(PreferenceStore& s) const {
        s.SetInt("IntMin", std::numeric_limits<int>::min());
        s.SetInt("IntMax", std::numeric_limits<int>::max());
        s.SetFloat("SoundVolume", 0.75f);
        s.SetFloat("Tenth", 0.1f);
        s.SetFloat("NegativeZero", -0.0f);
        s.SetFloat("Denormal", std::numeric_limits<float>::denorm_min());
        s.SetFloat("Largest", std::numeric_limits<float>::max());
        s.SetFloat("MinusInfinity", -std::numeric_limits<float>::infinity());
        s.SetFloat("NotANumber", std::numeric_limits<float>::quiet_NaN());
        s.SetString("Empty", "");
        s.SetString("Unicode", "Stra\xc3\x9f" "e \xf0\x9f\x8f\x81");
        s.SetString("WithNul", std::string("a\0b", 3));
        s.SetString(kSqlishKey, "x'); DELETE FROM prefs; --\"");
    }
    void Check(const PreferenceStore& s) const {
        EXPECT_EQ(s.GetInt("IntMin"), std::numeric_limits<int>::min());
        EXPECT_EQ(s.GetInt("IntMax"), std::numeric_limits<int>::max());
        EXPECT_EQ(Bits(s.GetFloat("SoundVolume")), Bits(0.75f));
        EXPECT_EQ(Bits(s.GetFloat("Tenth")), Bits(0.1f));
        EXPECT_EQ(Bits(s.GetFloat("NegativeZero")), Bits(-0.0f));
        EXPECT_EQ(Bits(s.GetFloat("Denormal")), Bits(std::numeric_limits<float>::denorm_min()));
        EXPECT_EQ(Bits(s.GetFloat("Largest")), Bits(std::numeric_limits<float>::max()));
        EXPECT_EQ(s.GetFloat("MinusInfinity"), -std::numeric_limits<float>::infinity());
        EXPECT_TRUE(std::isnan(s.GetFloat("NotANumber", 1)));
        EXPECT_TRUE(s.HasKey("Empty"));
        EXPECT_EQ(s.GetString("Empty", "default"), "");
        EXPECT_EQ(s.GetString("Unicode"), "Stra\xc3\x9f" "e \xf0\x9f\x8f\x81");
        EXPECT_EQ(s.GetString("WithNul"), std::string("a\0b", 3));
        EXPECT_EQ(s.GetString(kSqlishKey), "x'); DELETE FROM prefs; --\"");
        EXPECT_EQ(s.Entries().size(), 13u);
    }
};

} // namespace

TEST(PreferenceStore, AbsentKeysGiveTheCallersDefaultAndStayAbsent) {
    TempFolder dir;
    auto file = PreferenceStore::OpenFile(dir / "profile.db");
    auto memory = PreferenceStore::OpenInMemory();
    for (PreferenceStore* s : {file.get(), memory.get()}) {
        EXPECT_EQ(s->GetInt("TotalNos", 2), 2);
        EXPECT_EQ(s->GetInt("TotalCoins"), 0);
        EXPECT_EQ(Bits(s->GetFloat("MusicVolume", 0.75f)), Bits(0.75f));
        EXPECT_EQ(s->GetString("Race_Type"), "");
        EXPECT_EQ(s->GetString("MobileControlType", "Touch"), "Touch");
        EXPECT_FALSE(s->Find("TotalNos"));
        EXPECT_FALSE(s->HasKey("TotalNos"));
        EXPECT_TRUE(s->Entries().empty());
    }
    EXPECT_FALSE(file->InMemory());
    EXPECT_TRUE(memory->InMemory());
}

TEST(PreferenceStore, ValuesReadBackExactlyAndSurviveReopening) {
    TempFolder dir;
    const std::string path = dir / "nested/folders/profile.db";
    Sample sample;
    LogCapture log;
    {
        auto store = PreferenceStore::OpenFile(path);
        ASSERT_FALSE(store->InMemory());
        sample.Write(*store);
        sample.Check(*store);
    }
    // Closing folds the log into the file, so the profile is one file at rest.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    auto reopened = PreferenceStore::OpenFile(path);
    sample.Check(*reopened);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // The in-memory store takes the same path through SQLite.
    auto memory = PreferenceStore::OpenInMemory();
    sample.Write(*memory);
    sample.Check(*memory);
}

TEST(PreferenceStore, AKeyOfAnotherKindReadsAsTheDefaultUntilRewritten) {
    auto s = PreferenceStore::OpenInMemory();
    s->SetInt("Race_Laps", 5);
    EXPECT_EQ(s->GetFloat("Race_Laps", 1.5f), 1.5f);
    EXPECT_EQ(s->GetString("Race_Laps", "d"), "d");
    s->SetFloat("BestTimeFloatEnvironment-1", 61.25f);
    EXPECT_EQ(s->GetInt("BestTimeFloatEnvironment-1", 3), 3);
    s->SetString("Race_Laps", "three");
    EXPECT_EQ(s->GetInt("Race_Laps", 7), 7);
    EXPECT_EQ(s->GetString("Race_Laps"), "three");
    EXPECT_EQ(s->Entries().size(), 2u);
}

TEST(PreferenceStore, DeletesRemoveKeysAndTheStoreGoesOn) {
    auto s = PreferenceStore::OpenInMemory();
    s->SetInt("TotalCoins", 10);
    s->SetString("Race_Type", "Circuit");
    EXPECT_TRUE(s->DeleteKey("TotalCoins"));
    EXPECT_FALSE(s->HasKey("TotalCoins"));
    EXPECT_EQ(s->GetInt("TotalCoins", 9), 9);
    EXPECT_TRUE(s->HasKey("Race_Type"));
    EXPECT_TRUE(s->DeleteKey("NeverWritten"));
    EXPECT_TRUE(s->DeleteAll());
    EXPECT_TRUE(s->Entries().empty());
    EXPECT_TRUE(s->SetInt("TotalCoins", 1));
    EXPECT_EQ(s->GetInt("TotalCoins"), 1);
}

// Reads are answered from memory once made, absent keys too: every write, delete and
// delete-all must show in the very next read.
TEST(PreferenceStore, EveryChangeShowsInTheNextRead) {
    TempFolder dir;
    auto file = PreferenceStore::OpenFile(dir / "profile.db");
    auto memory = PreferenceStore::OpenInMemory();
    const std::string key = "BestTimeEnvironment-1";
    for (PreferenceStore* s : {file.get(), memory.get()}) {
        EXPECT_FALSE(s->HasKey(key));
        EXPECT_EQ(s->GetString(key, "none"), "none");
        s->SetString(key, "01:02:03");
        EXPECT_TRUE(s->HasKey(key));
        EXPECT_EQ(s->GetString(key), "01:02:03");
        s->SetString(key, "00:59:10");
        EXPECT_EQ(s->GetString(key), "00:59:10");
        s->SetInt(key, 4);
        EXPECT_EQ(s->GetString(key, "d"), "d");
        EXPECT_EQ(s->GetInt(key), 4);
        ASSERT_TRUE(s->Find(key));
        EXPECT_EQ(s->Find(key)->kind, PreferenceKind::Int);
        s->SetFloat(key, std::numeric_limits<float>::quiet_NaN());
        EXPECT_TRUE(std::isnan(s->GetFloat(key, 1)));
        EXPECT_TRUE(s->DeleteKey(key));
        EXPECT_FALSE(s->HasKey(key));
        EXPECT_EQ(s->GetFloat(key, 2), 2);
        s->SetInt(key, 5);
        s->SetInt("TotalCoins", 3);
        EXPECT_EQ(s->GetInt(key), 5);
        EXPECT_EQ(s->GetInt("TotalCoins"), 3);
        EXPECT_TRUE(s->DeleteAll());
        EXPECT_FALSE(s->HasKey(key));
        EXPECT_EQ(s->GetInt("TotalCoins", 8), 8);
    }
}

TEST(PreferenceStore, EntriesAreSortedByKeyWithValuesAsText) {
    auto s = PreferenceStore::OpenInMemory();
    s->SetString("b", "x y");
    s->SetFloat("d", 0.1f);
    s->SetInt("a", -3);
    s->SetFloat("c", 0.75f);
    s->SetInt("B", 1);
    const auto entries = s->Entries();
    ASSERT_EQ(entries.size(), 5u);
    const std::vector<std::tuple<std::string, PreferenceKind, std::string>> expected = {
        {"B", PreferenceKind::Int, "1"},      {"a", PreferenceKind::Int, "-3"},
        {"b", PreferenceKind::String, "x y"}, {"c", PreferenceKind::Float, "0.75"},
        {"d", PreferenceKind::Float, "0.1"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].key, std::get<0>(expected[i]));
        EXPECT_EQ(entries[i].kind, std::get<1>(expected[i]));
        EXPECT_EQ(entries[i].value, std::get<2>(expected[i]));
    }
    const auto c = s->Find("c");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->kind, PreferenceKind::Float);
    EXPECT_EQ(c->value, "0.75");
}

TEST(PreferenceStore, FileNamesSqliteWouldReadAsSpecialAreJustFiles) {
    TempFolder dir;
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    for (const std::string name : {":memory:", "file:profile.db?mode=memory"}) {
        SCOPED_TRACE(name);
        auto store = PreferenceStore::OpenFile(name);
        EXPECT_FALSE(store->InMemory());
        store->SetInt("TotalCoins", 7);
        store.reset();
        EXPECT_TRUE(std::filesystem::exists(dir / name));
        EXPECT_EQ(PreferenceStore::OpenFile(name)->GetInt("TotalCoins"), 7);
    }
    std::filesystem::current_path(before);
}
