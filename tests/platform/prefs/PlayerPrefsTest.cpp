#include <gtest/gtest.h>

#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/TempFolder.h"

using engine::PlayerPrefs;
using engine::PreferenceStore;

namespace {

// Leaves the process-wide profile as it found it, whatever the test does.
struct PlayerPrefsReset {
    ~PlayerPrefsReset() {
        PlayerPrefs::SetWriteObserver({});
        PlayerPrefs::Use(nullptr);
    }
};

} // namespace

TEST(PlayerPrefs, WithoutAStoreUsesOneInMemory) {
    PlayerPrefsReset reset;
    PlayerPrefs::Use(nullptr);
    EXPECT_TRUE(PlayerPrefs::Current().InMemory());
    PlayerPrefs::SetInt("TotalNos", 4);
    EXPECT_EQ(PlayerPrefs::GetInt("TotalNos", 2), 4);
    EXPECT_EQ(&PlayerPrefs::Current(), &PlayerPrefs::Current());
}

TEST(PlayerPrefs, ForwardsToTheCurrentStoreAndReportsEveryChangedKey) {
    PlayerPrefsReset reset;
    TempFolder dir;
    auto store = PreferenceStore::OpenFile(dir / "profile.db");
    PlayerPrefs::Use(store.get());
    std::vector<std::string> written;
    PlayerPrefs::SetWriteObserver([&](const std::string& key) { written.push_back(key); });

    PlayerPrefs::SetInt("TotalCoins", 120);
    PlayerPrefs::SetFloat("SoundVolume", 0.5f);
    PlayerPrefs::SetString("Race_Type", "TimeTrial");
    PlayerPrefs::SetInt("Tutorial", 1);
    EXPECT_EQ(store->GetInt("TotalCoins"), 120);
    EXPECT_EQ(PlayerPrefs::GetFloat("SoundVolume", 0.75f), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("Race_Type"), "TimeTrial");
    EXPECT_TRUE(PlayerPrefs::HasKey("Tutorial"));

    PlayerPrefs::DeleteKey("Tutorial");
    PlayerPrefs::DeleteKey("NeverWritten");
    EXPECT_FALSE(store->HasKey("Tutorial"));
    PlayerPrefs::DeleteAll();
    EXPECT_TRUE(store->Entries().empty());

    const std::vector<std::string> expected = {"TotalCoins", "SoundVolume", "Race_Type", "Tutorial",
                                               "Tutorial",   "Race_Type",   "SoundVolume", "TotalCoins"};
    EXPECT_EQ(written, expected);

    PlayerPrefs::Use(nullptr);
    EXPECT_NE(&PlayerPrefs::Current(), store.get());
}
