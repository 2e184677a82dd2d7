/*
 * Pins down the profile's key table and the typed accessors built on it. The first tests compare
 * defaults, written keys and key lookup with tables spelled out here; the later ones follow
 * SyncCatalogue, which copies car stats between the catalogue and the profile. Its direction
 * depends on the stored FirstTimeDataLoad mark: at 1 the profile fills the catalogue, otherwise
 * the catalogue seeds the profile and the mark becomes 1. The fixture's store is the one
 * DataManager works on, so a test can look at the raw entries behind the accessors.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "career/CarSpecs.h"
#include "career/DataManager.h"
#include "career/FreshProfile.h"

using Manager::CarSpecs;
using Manager::DataManager;
using Manager::ProfileKey;

namespace {

std::string Text(int v) { return std::to_string(v); }
// Streams the value because std::to_string would give "0.750000", while the table's default text
// is "0.75".
std::string Text(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

using DataManagerProfile = FreshProfile;

} // namespace

// One row per key of the table; a composite key is tried with a sample variable part. The
// expected column is written out here rather than taken from the table, so a wrong default
// in the table shows up.
TEST_F(DataManagerProfile, FreshProfileReadsTheDefaultOfEveryKey) {
    // Ties a full key, including any variable part, to the default expected from the table and,
    // where there is one, to the accessor that reads it.
    struct Row {
        std::string key;
        std::optional<std::string> expected; // nothing: the key has no default
        std::function<std::string()> read;   // empty: read directly by its component
    };
    using D = DataManager;
    // Key names do not always follow the accessors: grip is stored under SetCarHandling, and the
    // speed rating under GetCarSpeed even when it is being set. They have to stay as they are, or
    // values in existing profiles would no longer be found.
    const std::vector<Row> rows{
        {"TotalCoins", "0", [] { return Text(D::TotalCoins()); }},
        {"TotalGems", "0", [] { return Text(D::TotalGems()); }},
        {"TotalNos", "2", [] { return Text(D::TotalNos()); }},
        {"CurrentLevel", "0", [] { return Text(D::CurrentLevel()); }},
        {"Race_Type", "", [] { return D::RaceType(); }},
        {"Race_Laps", "1", [] { return Text(D::Laps()); }},
        {"Opponents_Count", "0", [] { return Text(D::Opponents()); }},
        {"UnlockedLevels", "0", [] { return Text(D::UnlockedLevels()); }},
        {"ChaptersUnlocked", "0", [] { return Text(D::ChaptersUnlocked()); }},
        {"CurrentEnvironment", "0", [] { return Text(D::CurrentEnvironment()); }},
        {"CurrentCar", "0", [] { return Text(D::CurrentCar()); }},
        {"CurrentTrackSelected", "0", [] { return Text(D::CurrentTrackSelected()); }},
        {"IsFirstTimeStart", "0", [] { return Text(D::IsFirstTimeStart()); }},
        {"IsLikeUsClick", "0", [] { return Text(D::IsLikeUsClick()); }},
        {"FirstTimeDataLoad", "0", [] { return Text(D::FirstTimeDataLoad()); }},
        {"SoundVolume", "0.75", [] { return Text(D::SoundVolume()); }},
        {"MusicVolume", "0.75", [] { return Text(D::MusicVolume()); }},
        {"AccelerationType", "0", [] { return Text(D::AccelerationType()); }},
        {"ControllerType", "0", [] { return Text(D::ControllerType()); }},
        {"GoBack", "0", [] { return Text(D::GoBack()); }},
        {"IsEnoughFuel0", "4", [] { return Text(D::IsEnoughFuel(0)); }},
        {"IsEnoughFuel7", "4", [] { return Text(D::IsEnoughFuel(7)); }},
        {"GetCarSpeedFalcon", "0", [] { return Text(D::GetCarSpeed("Falcon")); }},
        {"GetCarEngineFalcon", "0", [] { return Text(D::GetCarEngine("Falcon")); }},
        {"SetCarNosFalcon", "0", [] { return Text(D::GetCarNos("Falcon")); }},
        {"SetCarHandlingFalcon", "0", [] { return Text(D::GetCarGrip("Falcon")); }},
        {"SetCarSpeedUpgradeAmountFalcon", "0", [] { return Text(D::GetCarSpeedUpgradeAmount("Falcon")); }},
        {"SetCarNosUpgradePriceFalcon", "0", [] { return Text(D::GetCarNosUpgradePrice("Falcon")); }},
        {"SetCarEngineUpgradeAmountFalcon", "0", [] { return Text(D::GetCarEngineUpgradeAmount("Falcon")); }},
        {"SetCarGripUpgradeAmountFalcon", "0", [] { return Text(D::GetCarGripUpgradeAmount("Falcon")); }},
        {"VehicleLevelcarSpeedLevelTextFalcon", "0", [] { return Text(D::CarLevel("carSpeedLevelTextFalcon")); }},
        {"BestTimeEnvironment-1", std::nullopt, {}},
        {"BestTimeFloatEnvironment-1", std::nullopt, {}},
        {"TrackIsPurchased0", "0", {}},
        {"GDPR_Policy", "0", {}},
        {"Tutorial", "0", {}},
        {"MobileControlType", "Touch", {}},
        {"AutoAcceleration", std::nullopt, {}},
    };

    // Holds the table entries that some row has reached. Two rows may reach the same entry, as
    // IsEnoughFuel0 and IsEnoughFuel7 do.
    std::set<const ProfileKey*> covered;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const ProfileKey* entry = DataManager::FindKey(row.key);
        ASSERT_NE(entry, nullptr);
        covered.insert(entry);
        // Compares optionals, so a key without a default must return nothing at all, which differs
        // from an empty text such as the default of Race_Type.
        EXPECT_EQ(entry->DefaultText(), row.expected);
        if (row.read) {
            // The accessor must give the same default as the table; otherwise the profile command
            // and the game would disagree about a key that is not stored.
            EXPECT_EQ(row.read(), row.expected.value_or("<none>"));
        }
    }
    // Entries are matched by address, so FindKey must return pointers into the same table that
    // Keys() exposes. A key added to the table without a row above fails here.
    for (const ProfileKey& entry : DataManager::Keys())
        EXPECT_TRUE(covered.count(&entry)) << "no row for \"" << entry.name << "\"";
    EXPECT_TRUE(store->Entries().empty()) << "reading must not create keys";
}

// Each write lands under the key of the table and reads back through its getter; a setter and
// getter that disagree on a key would lose the value between runs.
TEST_F(DataManagerProfile, EveryWriteGoesToItsKeyAndReadsBack) {
    // Holds integer keys only; the text and volume keys are written separately at the end of the
    // test.
    struct Row {
        std::string key;
        std::function<void(int)> write;
        std::function<int()> read;
    };
    using D = DataManager;
    // The two fuel rows use a one-digit and a two-digit index, and the car rows put the car's name
    // after the prefix. For CarLevel the caller passes the whole variable part, label and car name
    // together.
    const std::vector<Row> rows{
        {"TotalCoins", [](int v) { D::TotalCoins(v); }, [] { return D::TotalCoins(); }},
        {"TotalGems", [](int v) { D::TotalGems(v); }, [] { return D::TotalGems(); }},
        {"TotalNos", [](int v) { D::TotalNos(v); }, [] { return D::TotalNos(); }},
        {"CurrentLevel", [](int v) { D::CurrentLevel(v); }, [] { return D::CurrentLevel(); }},
        {"Race_Laps", [](int v) { D::Laps(v); }, [] { return D::Laps(); }},
        {"Opponents_Count", [](int v) { D::Opponents(v); }, [] { return D::Opponents(); }},
        {"UnlockedLevels", [](int v) { D::UnlockedLevels(v); }, [] { return D::UnlockedLevels(); }},
        {"ChaptersUnlocked", [](int v) { D::ChaptersUnlocked(v); }, [] { return D::ChaptersUnlocked(); }},
        {"CurrentEnvironment", [](int v) { D::CurrentEnvironment(v); }, [] { return D::CurrentEnvironment(); }},
        {"CurrentCar", [](int v) { D::CurrentCar(v); }, [] { return D::CurrentCar(); }},
        {"CurrentTrackSelected", [](int v) { D::CurrentTrackSelected(v); }, [] { return D::CurrentTrackSelected(); }},
        {"IsFirstTimeStart", [](int v) { D::IsFirstTimeStart(v); }, [] { return D::IsFirstTimeStart(); }},
        {"IsLikeUsClick", [](int v) { D::IsLikeUsClick(v); }, [] { return D::IsLikeUsClick(); }},
        {"FirstTimeDataLoad", [](int v) { D::FirstTimeDataLoad(v); }, [] { return D::FirstTimeDataLoad(); }},
        {"AccelerationType", [](int v) { D::AccelerationType(v); }, [] { return D::AccelerationType(); }},
        {"ControllerType", [](int v) { D::ControllerType(v); }, [] { return D::ControllerType(); }},
        {"GoBack", [](int v) { D::GoBack(v); }, [] { return D::GoBack(); }},
        {"IsEnoughFuel3", [](int v) { D::IsEnoughFuel(3, v); }, [] { return D::IsEnoughFuel(3); }},
        {"IsEnoughFuel12", [](int v) { D::IsEnoughFuel(12, v); }, [] { return D::IsEnoughFuel(12); }},
        {"GetCarSpeedFalcon", [](int v) { D::SetCarSpeed("Falcon", v); }, [] { return D::GetCarSpeed("Falcon"); }},
        {"GetCarEngineFalcon", [](int v) { D::SetCarEngine("Falcon", v); }, [] { return D::GetCarEngine("Falcon"); }},
        {"SetCarNosFalcon", [](int v) { D::SetCarNos("Falcon", v); }, [] { return D::GetCarNos("Falcon"); }},
        {"SetCarHandlingFalcon", [](int v) { D::SetCarGrip("Falcon", v); }, [] { return D::GetCarGrip("Falcon"); }},
        {"SetCarSpeedUpgradeAmountFalcon", [](int v) { D::SetCarSpeedUpgradeAmount("Falcon", v); },
         [] { return D::GetCarSpeedUpgradeAmount("Falcon"); }},
        {"SetCarNosUpgradePriceFalcon", [](int v) { D::SetCarNosUpgradePrice("Falcon", v); },
         [] { return D::GetCarNosUpgradePrice("Falcon"); }},
        {"SetCarEngineUpgradeAmountFalcon", [](int v) { D::SetCarEngineUpgradeAmount("Falcon", v); },
         [] { return D::GetCarEngineUpgradeAmount("Falcon"); }},
        {"SetCarGripUpgradeAmountFalcon", [](int v) { D::SetCarGripUpgradeAmount("Falcon", v); },
         [] { return D::GetCarGripUpgradeAmount("Falcon"); }},
        {"VehicleLevelcarNosLevelTextFalcon", [](int v) { D::CarLevel("carNosLevelTextFalcon", v); },
         [] { return D::CarLevel("carNosLevelTextFalcon"); }},
    };
    int value = -5; // no range checks: a negative value is stored as given
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        row.write(value);
        // Reads the store directly, past the getter, so a setter and getter that share the same
        // wrong key are still caught. The fallback 999 is never written: the values run from -5 to
        // 184.
        EXPECT_EQ(store->GetInt(row.key, 999), value);
        EXPECT_EQ(row.read(), value);
        // Steps of 7 from -5 give -5, 2, 9 and so on, so each row has its own value, and none
        // equals the default of its key.
        value += 7;
    }
    // One entry per row means that no two rows wrote to the same key and that no write left an
    // extra key behind.
    EXPECT_EQ(store->Entries().size(), rows.size());

    DataManager::RaceType("TimeTrial");
    DataManager::MusicVolume(0.0f);
    EXPECT_EQ(store->GetString("Race_Type"), "TimeTrial");
    // A stored zero is a real setting and must not be taken for a missing value, which would read
    // as 0.75.
    EXPECT_EQ(DataManager::MusicVolume(), 0.0f);
    // The sound volume was not written, so it still reads its default: the two volumes are
    // independent.
    EXPECT_EQ(DataManager::SoundVolume(), 0.75f);
}

TEST(ProfileKeys, WholeKeysResolveToTheirEntry) {
    struct Row {
        std::string key;
        const char* entry; // null: not a key of the game
    };
    // Some prefixes begin others. With the shorter match, SetCarNosUpgradePriceFalcon would be the
    // nitro value of a car called "UpgradePriceFalcon", and BestTimeFloatEnvironment-3 the best
    // time of "FloatEnvironment-3". An index must be a plain integer: -1 passes, but a leading
    // zero, a plus sign, trailing letters and a number too large for a 32-bit int are refused.
    // Matching is case-sensitive.
    const std::vector<Row> rows{
        {"TotalCoins", "TotalCoins"},
        {"Race_Type", "Race_Type"},
        {"IsEnoughFuel0", "IsEnoughFuel"},
        {"IsEnoughFuel-1", "IsEnoughFuel"},
        {"TrackIsPurchased9", "TrackIsPurchased"},
        {"SetCarNosFalcon", "SetCarNos"},
        // Longest prefix wins where one composite prefix starts another.
        {"SetCarNosUpgradePriceFalcon", "SetCarNosUpgradePrice"},
        {"BestTimeEnvironment-3", "BestTime"},
        {"BestTimeFloatEnvironment-3", "BestTimeFloat"},
        {"VehicleLevelcarGripLevelTextFalcon", "VehicleLevel"},
        // Index parts only as the game writes them.
        {"IsEnoughFuel", nullptr},
        {"IsEnoughFuel01", nullptr},
        {"IsEnoughFuel+1", nullptr},
        {"IsEnoughFuel1x", nullptr},
        {"IsEnoughFuel99999999999", nullptr},
        {"TotalCoinsX", nullptr},
        {"totalcoins", nullptr},
        {"", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const ProfileKey* entry = DataManager::FindKey(row.key);
        if (!row.entry) {
            EXPECT_EQ(entry, nullptr);
            // There is no entry to compare, and going on would dereference null.
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, row.entry);
    }
    EXPECT_EQ(DataManager::FindKey("IsEnoughFuel2")->kind, engine::PreferenceKind::Int);
    // Any text may follow this prefix, even a lone X, because its variable part is a name and not
    // an index.
    EXPECT_EQ(DataManager::FindKey("BestTimeFloatX")->kind, engine::PreferenceKind::Float);
    EXPECT_EQ(DataManager::FindKey("SoundVolume")->kind, engine::PreferenceKind::Float);
    EXPECT_EQ(DataManager::FindKey("Race_Type")->kind, engine::PreferenceKind::String);
}

namespace {

// Gives the columns set here different values from base + 1 to base + 13, so a mixed-up pair of
// columns shows. Base 100 covers 101 to 113 and base 200 covers 201 to 213, so two cars never
// share a value. The fuel capacity is left at its default. Designated initializers must follow the
// order in which CarSpecs declares its fields.
CarSpecs Car(std::string name, int base) {
    return {.carName = std::move(name), .carSpeed = base + 1, .carNos = base + 2, .carEngine = base + 3,
            .carGrip = base + 4, .carPrice = base + 13, .upgradeSpeedPrice = base + 5,
            .upgradeNosPrice = base + 6, .upgradeEnginePrice = base + 7, .upgradeGripPrice = base + 8,
            .maxSpeed = base + 9, .maxNos = base + 10, .maxEnginePower = base + 11, .maxGrip = base + 12};
}

// The eight mirrored values, in one comparable list.
std::vector<int> Mirrored(const CarSpecs& c) {
    // The order has to match Stored() below, since the two lists are compared position by
    // position.
    return {c.carSpeed, c.carNos, c.carEngine, c.carGrip,
            c.upgradeSpeedPrice, c.upgradeNosPrice, c.upgradeEnginePrice, c.upgradeGripPrice};
}
// Reads the same eight values from the profile through the getters. A car that was never stored
// gives eight zeros.
std::vector<int> Stored(const std::string& n) {
    return {DataManager::GetCarSpeed(n), DataManager::GetCarNos(n), DataManager::GetCarEngine(n),
            DataManager::GetCarGrip(n), DataManager::GetCarSpeedUpgradeAmount(n), DataManager::GetCarNosUpgradePrice(n),
            DataManager::GetCarEngineUpgradeAmount(n), DataManager::GetCarGripUpgradeAmount(n)};
}
// The values that a sync neither stores nor reads back: the four upgrade limits and the car's
// price.
std::vector<int> Limits(const CarSpecs& c) { return {c.maxSpeed, c.maxNos, c.maxEnginePower, c.maxGrip, c.carPrice}; }

} // namespace

// On a fresh profile the mark reads 0, so this sync takes the seeding branch.
TEST_F(DataManagerProfile, FirstSyncSeedsTheProfileFromTheCatalogue) {
    std::vector<CarSpecs> catalogue{Car("Falcon", 100), Car("Viper", 200)};
    // Kept as a copy because SyncCatalogue takes the catalogue by reference and could change it;
    // seeding must leave it as it was.
    const std::vector<CarSpecs> scene = catalogue;
    DataManager::SyncCatalogue(catalogue);

    EXPECT_EQ(DataManager::FirstTimeDataLoad(), 1);
    // Two cars with eight values each, plus the FirstTimeDataLoad mark, make 17 entries.
    EXPECT_EQ(store->Entries().size(), 2u * 8u + 1u) << "limits and prices are never stored";
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        EXPECT_EQ(Mirrored(catalogue[i]), Mirrored(scene[i]));
        EXPECT_EQ(Stored(scene[i].carName), Mirrored(scene[i]));
    }
}

// After the first sync the mark is 1, so the second one copies the other way and the player's
// upgrades win over the scene's numbers.
TEST_F(DataManagerProfile, LaterSyncsReadTheProfileIntoTheCatalogue) {
    std::vector<CarSpecs> first{Car("Falcon", 100)};
    DataManager::SyncCatalogue(first);
    DataManager::SetCarSpeed("Falcon", 130); // an upgrade bought
    DataManager::SetCarSpeedUpgradeAmount("Falcon", 400);

    // The next load starts again from the scene's values, plus a car added in an update.
    std::vector<CarSpecs> next{Car("Falcon", 100), Car("Cobra", 300)};
    // The scene offers Falcon with speed 101 again, but the stored 130 must replace it.
    DataManager::SyncCatalogue(next);

    EXPECT_EQ(next[0].carSpeed, 130);
    EXPECT_EQ(next[0].upgradeSpeedPrice, 400);
    // Not upgraded, so this is still the seeded value, 100 + 2.
    EXPECT_EQ(next[0].carNos, 102);
    // The scene's stats for Cobra, 301 and up, are overwritten with the defaults of keys that do
    // not exist.
    EXPECT_EQ(Mirrored(next[1]), std::vector<int>(8, 0)) << "a car added after seeding has no stored stats";
    EXPECT_EQ(Limits(next[1]), Limits(Car("Cobra", 300))) << "limits always come from the scene";
    EXPECT_FALSE(store->HasKey("GetCarSpeedCobra")) << "reading back writes nothing";
}

// Keys contain only the car's name, so two entries with the same name read and write the same
// values.
TEST_F(DataManagerProfile, CarsWithTheSameNameShareTheirKeys) {
    std::vector<CarSpecs> catalogue{Car("Twin", 100), Car("Twin", 200)};
    DataManager::SyncCatalogue(catalogue);
    // Seeding goes through the list in order: the first entry stores 101, then the second replaces
    // it with 201.
    EXPECT_EQ(DataManager::GetCarSpeed("Twin"), 201) << "the later entry's seed is the one kept";

    // The upgrade level has its own key outside the eight mirrored values, so the next sync must
    // leave it alone.
    DataManager::CarLevel("carSpeedLevelTextTwin", 2);
    // This second sync reads back, so the first entry now takes over the 201 stored by its twin.
    DataManager::SyncCatalogue(catalogue);
    EXPECT_EQ(Mirrored(catalogue[0]), Mirrored(catalogue[1]));
    EXPECT_EQ(catalogue[0].carSpeed, 201);
    EXPECT_EQ(DataManager::CarLevel("carSpeedLevelTextTwin"), 2);
}

// The mark is compared with exactly 1 and not treated as a flag: a 2 still counts as not seeded,
// and seeding then sets it to 1.
TEST_F(DataManagerProfile, AnyMarkOtherThanOneSeedsAgain) {
    DataManager::FirstTimeDataLoad(2);
    std::vector<CarSpecs> catalogue{Car("Falcon", 100)};
    DataManager::SyncCatalogue(catalogue);
    EXPECT_EQ(DataManager::GetCarSpeed("Falcon"), 101);
    EXPECT_EQ(DataManager::FirstTimeDataLoad(), 1);
}
