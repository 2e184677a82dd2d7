#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>

#include "race/DriftPointController.h"
#include "race/RaceTrack.h"

using Tolvex::ProgressTracker;
using Tolvex::Statistics;

namespace {

class RankManagerTest : public RaceTrack {
protected:
    void SetUp() override {
        MakeRoute(Rectangle(100, 100, 25));
        MakeRace();
    }
    std::vector<Statistics*> Field(int n) {
        std::vector<Statistics*> out;
        static const char* const names[] = {"R0", "R1", "R2", "R3"};
        for (int i = 0; i < n; ++i) out.push_back(&AddRacer(names[i]));
        ranks->RefreshRacerCount();
        return out;
    }
    // One ranking pass on the given completions, without frames moving anything.
    void Rank(const std::vector<Statistics*>& racers, const std::vector<float>& completion) {
        for (std::size_t i = 0; i < racers.size(); ++i) racers[i]->GetComponent<ProgressTracker>()->raceCompletion = completion[i];
        ranks->RefreshRanks();
        ranks->SetCarRank();
    }
    static std::vector<int> Positions(const std::vector<Statistics*>& racers) {
        std::vector<int> out;
        for (auto* r : racers) out.push_back(r->rank);
        return out;
    }
};

// Positions follow completion, best first; at equal completion the racer holding the better
// position keeps it, whichever order the racers were found in.
TEST_F(RankManagerTest, OrdersByCompletionAndKeepsTies) {
    auto r = Field(3);
    Rank(r, {10, 30, 20});
    EXPECT_EQ(Positions(r), (std::vector<int>{3, 1, 2}));
    Rank(r, {40, 40, 40});
    EXPECT_EQ(Positions(r), (std::vector<int>{3, 1, 2}));
    Rank(r, {40.01f, 40, 40});
    EXPECT_EQ(Positions(r), (std::vector<int>{1, 2, 3}));
}

// With one of 4 knocked out, the three still racing hold positions 1..3 and the knocked-out
// racer keeps its own, also when it was leading; the last place is always a running racer and
// every racer appears once in the list.
TEST_F(RankManagerTest, KnockedOutRacersDropOutOfThePositions) {
    for (int out : {3, 0}) {
        SCOPED_TRACE(out);
        auto r = Field(4);
        Rank(r, {40, 30, 20, 10});
        r[static_cast<std::size_t>(out)]->knockedOut = true;
        ranks->RefreshRacerCount();
        EXPECT_EQ(ranks->currentRacers, 3);
        EXPECT_EQ(ranks->totalRacers, 4);
        Rank(r, {40, 30, 20, 10});
        std::vector<int> expected = out == 3 ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{1, 1, 2, 3};
        EXPECT_EQ(Positions(r), expected);
        ASSERT_NE(race->GetLastPlace(), nullptr);
        EXPECT_FALSE(race->GetLastPlace()->knockedOut);
        std::set<engine::GameObject*> listed;
        for (auto& e : ranks->racerRanks) listed.insert(e.racer.get());
        EXPECT_EQ(listed.size(), 4u);
        for (auto* s : r) world.Destroy(&s->gameObject());
        Frames(1);
        ranks->RefreshRacerCount();
    }
}

// Frame after frame, a field of many racers comes out as a stable sort of the racer list by the
// ranking key gives it: through few overtakes, ties (also of zero with minus zero), a field
// shuffled outright, and a frame with a NaN among the keys.
TEST_F(RankManagerTest, ManyRacersRankAsAStableSortOfTheList) {
    std::vector<Statistics*> r;
    for (int i = 0; i < 40; ++i) r.push_back(&AddRacer("R" + std::to_string(i)));
    ranks->RefreshRacerCount();
    std::mt19937 random(7);
    std::vector<float> completion(r.size());
    for (std::size_t i = 0; i < r.size(); ++i) completion[i] = static_cast<float>(i % 9);
    for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE(frame);
        if (frame % 20 == 10) {
            for (auto& c : completion) c = static_cast<float>(random() % 50);
        } else {
            for (int k = 0; k < 3; ++k) completion[random() % completion.size()] += static_cast<float>(random() % 3);
        }
        completion[5] = frame % 2 ? -0.0f : 0.0f;
        completion[6] = 0.0f;
        if (frame == 30) completion[7] = std::numeric_limits<float>::quiet_NaN();
        if (frame == 31) completion[7] = 1;
        for (std::size_t i = 0; i < r.size(); ++i) {
            r[i]->GetComponent<ProgressTracker>()->raceCompletion = completion[i];
            r[i]->rank = frame % 3 ? static_cast<int>(i % 4) : 0;
        }
        std::vector<std::pair<float, engine::GameObject*>> expected;
        for (auto& t : ranks->racerStats)
            expected.emplace_back(t->raceCompletion - static_cast<float>(t->_statistics->rank) / 10000.0f, &t->gameObject());
        std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
        ranks->RefreshRanks();
        for (std::size_t k = 0; k < expected.size(); ++k) {
            ASSERT_EQ(ranks->racerRanks[k].racer.get(), expected[k].second) << k;
            const float got = ranks->racerRanks[k].raceCompletion;
            ASSERT_TRUE(got == expected[k].first || (std::isnan(got) && std::isnan(expected[k].first))) << k;
        }
    }
}

TEST_F(RankManagerTest, SpeedTrapOrdersBySummedTrapSpeeds) {
    race->_raceType = RaceType::SpeedTrap;
    auto r = Field(3);
    r[0]->speedRecord = 300;
    r[1]->speedRecord = 512;
    r[2]->speedRecord = 100;
    Rank(r, {90, 10, 50});
    EXPECT_EQ(Positions(r), (std::vector<int>{2, 1, 3}));
}

TEST_F(RankManagerTest, DriftPositionsByMedalThresholds) {
    race->_raceType = RaceType::Drift;
    struct Case {
        float points;
        int position;
    } cases[] = {{0, 4}, {999, 4}, {1000, 3}, {4999, 3}, {5000, 2}, {9999, 2}, {10000, 1}, {250000, 1}};
    auto r = Field(1);
    auto& drift = r[0]->gameObject().AddComponent<Tolvex::DriftPointController>();
    for (auto [points, position] : cases) {
        SCOPED_TRACE(points);
        drift.totalDriftPoints = points;
        Rank(r, {0});
        EXPECT_EQ(r[0]->rank, position);
    }
}

// Positions are written 0.1 s after the first frame and then twice a second.
TEST_F(RankManagerTest, PositionsAreWrittenOnATimer) {
    race->raceStarted = true;
    Statistics& a = AddRacer("A", 0);
    Statistics& b = AddRacer("B", 50);
    ranks->RefreshRacerCount();
    Frames(5);
    EXPECT_EQ(a.rank, 0);
    Frames(2);
    EXPECT_EQ(a.rank, 2);
    EXPECT_EQ(b.rank, 1);
}

} // namespace
