/*
 * Checks name tags, racer pointers, the waypoint arrow and a blinking text against hand-placed
 * objects, without loading a scene. The Markers fixture supplies a running race and a player, its
 * helpers add opponents and wired tags, and Arrow extends it with a one-node route. Tests move a
 * racer or change the race's state, call the marker's Update() and read back transforms, texts or
 * active flags. The pointer test runs whole world frames instead, and the text test builds a world
 * of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Text.h"
#include "presentation/RacerName.h"
#include "presentation/RacerPointer.h"
#include "presentation/TextAlpha.h"
#include "presentation/WaypointArrow.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"

using Tolvex::RaceManager;
using Tolvex::RacerName;
using Tolvex::Statistics;

namespace {

// The race singleton, the player at the origin facing +z, and opponents placed by hand. The
// markers' own updates are called directly, so nothing else (ranking, progress) moves them.
class Markers : public ::testing::Test {
protected:
    Markers() {
        engine::Log::SetConsole(false);
        race = &world.CreateGameObject("Race Manager").AddComponent<RaceManager>();
        // Tags show only in this state, so tests start from it and leave it on purpose.
        race->_raceState = RaceState::Racing;
        player = &Racer("Player", {0, 0, 0}, 1);
        // No helper hands the player to a tag; Initialize() has to find it, so the player is set
        // up here, before any tag exists.
        player->gameObject().tag = "Player";
    }
    // The console switch is global and would otherwise stay off for later tests.
    ~Markers() override { engine::Log::SetConsole(true); }

    Statistics& Racer(const std::string& name, engine::Vector3 at, int rank) {
        engine::GameObject& car = world.CreateGameObject(name);
        car.transform().SetPosition(at);
        auto& stats = car.AddComponent<Statistics>();
        stats.racerDetails.racerName = name;
        stats.rank = rank;
        return stats;
    }

    // Builds a tag with its three texts as children and attaches it to the opponent. Initialize()
    // must come last, as it works from the target and offset set before it. The texts are the only
    // children, which Shown() relies on.
    RacerName& Tag(Statistics& opponent, RacerName::DisplayMode mode, engine::Vector3 offset = {0, 1.5f, 0.5f}) {
        engine::GameObject& o = world.CreateGameObject("Racer Name");
        auto& tag = o.AddComponent<RacerName>();
        tag.displayMode = mode;
        tag.positionOffset = offset;
        tag.racerPosition = &world.CreateGameObject("Position", &o.transform()).AddComponent<engine::TextMesh>();
        tag.racerName = &world.CreateGameObject("Name", &o.transform()).AddComponent<engine::TextMesh>();
        tag.racerDistance = &world.CreateGameObject("Distance", &o.transform()).AddComponent<engine::TextMesh>();
        tag.target = &opponent.gameObject();
        tag.Initialize();
        return tag;
    }

    // Visibility is read from the children, not from the tag's own object. They must agree: on,
    // off, on gives all = false and any = true, which fails the test instead of passing as hidden.
    static bool Shown(RacerName& tag) {
        bool all = true, any = false;
        for (int i = 0; i < tag.transform().childCount(); ++i) {
            const bool on = tag.transform().GetChild(i)->gameObject().activeSelf();
            all = all && on;
            any = any || on;
        }
        EXPECT_EQ(all, any) << "children of one tag disagree";
        return all;
    }

    engine::World world;
    RaceManager* race = nullptr;
    Statistics* player = nullptr;
};

TEST_F(Markers, TagSitsOverItsOpponentAndRidesWithIt) {
    Statistics& ai = Racer("Ai", {4, 0, 10}, 2);
    ai.transform().SetEulerAngles({0, 90, 0});
    RacerName& tag = Tag(ai, RacerName::DisplayMode::AlwaysDisplay);
    // Being a child of the opponent is what lets the tag follow the later move to z 30 without an
    // Update().
    EXPECT_EQ(tag.transform().parent(), &ai.transform());
    EXPECT_EQ(tag.target_stats.get(), &ai);
    EXPECT_EQ(tag.player.get(), &player->gameObject());
    // The offset is in world axes, the yaw the opponent's.
    const engine::Vector3 at = tag.transform().position();
    EXPECT_NEAR(at.x, 4, 1e-4f);
    EXPECT_NEAR(at.y, 1.5f, 1e-4f);
    // With the opponent yawed 90 degrees, an offset in its own axes would put the tag at x 4.5, z
    // 10. The world-axis offset gives x 4, z 10.5.
    EXPECT_NEAR(at.z, 10.5f, 1e-4f);
    EXPECT_NEAR(tag.transform().eulerAngles().y, 90, 1e-3f);
    ai.transform().SetPosition({4, 0, 30});
    EXPECT_NEAR(tag.transform().position().z, 30.5f, 1e-4f);
}

// Shown while close in front of the player; hidden once passed or too far away.
TEST_F(Markers, TagShowsForAnOpponentCloseAhead) {
    Statistics& ai = Racer("Ai", {0, 0, 20}, 2);
    RacerName& tag = Tag(ai, RacerName::DisplayMode::AlwaysDisplay);
    struct {
        float z;
        bool shown;
    } cases[] = {{20, true}, {28, true}, {-5, false}, {35, false}, {0.2f, true}};
    // The cases run in order on one tag, so the last one also shows that a hidden tag comes back.
    // Reach ends somewhere between 28 and 35.
    for (auto c : cases) {
        ai.transform().SetPosition({0, 0, c.z});
        tag.Update();
        EXPECT_EQ(Shown(tag), c.shown) << "opponent at z " << c.z;
        // True when the opponent is behind the player, here at negative z because the player faces
        // +z.
        EXPECT_EQ(tag.IsPlayerAhead(), c.z < 0) << c.z;
    }
    // The player turning round puts the same opponent behind it.
    ai.transform().SetPosition({0, 0, 20});
    // The distance stays 20, well within reach, so only the player's facing can hide the tag.
    player->transform().SetEulerAngles({0, 180, 0});
    tag.Update();
    EXPECT_FALSE(Shown(tag));
}

// With the player 3rd, only the 2nd's tag shows, and only within reach and in front.
TEST_F(Markers, OnlyTheRacerDirectlyAheadInTheStandings) {
    player->rank = 3;
    std::vector<RacerName*> tags;
    // Ranks 1, 2 and 4 stand at z 5, 10 and 20, all in front and within reach, so rank alone
    // decides which tag shows.
    for (int rank : {1, 2, 4}) tags.push_back(&Tag(Racer("Rank" + std::to_string(rank), {0, 0, 5.0f * rank}, rank), RacerName::DisplayMode::OnlyRankAhead));
    // Updates each tag before reading it, so every call reflects the positions set just before.
    auto shown = [&] {
        std::vector<bool> out;
        for (RacerName* t : tags) {
            t->Update();
            out.push_back(Shown(*t));
        }
        return out;
    };
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(tags[1]->racerPosition->text, "2");
    EXPECT_EQ(tags[1]->racerName->text, "Rank2");
    EXPECT_EQ(tags[0]->racerName->text, "") << "a hidden tag's texts are not refreshed";
    // Rank 2 is still directly ahead in the standings, but 40 is out of reach. The later move to
    // -8 is near enough but behind the player.
    tags[1]->target->transform().SetPosition({0, 0, 40});
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    tags[1]->target->transform().SetPosition({0, 0, -8});
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
}

// Tags show only while the race runs (the countdown already runs in Racing).
TEST_F(Markers, TagsHideOutsideRacing) {
    RacerName& tag = Tag(Racer("Ai", {0, 0, 15}, 2), RacerName::DisplayMode::AlwaysDisplay);
    // Racing comes second, so the tag must appear after being hidden and then hide again for the
    // states that follow.
    for (RaceState state : {RaceState::StartingGrid, RaceState::Racing, RaceState::Paused, RaceState::Complete,
                            RaceState::KnockedOut, RaceState::Replay}) {
        race->_raceState = state;
        tag.Update();
        EXPECT_EQ(Shown(tag), state == RaceState::Racing) << static_cast<int>(state);
    }
    race->_raceState = RaceState::Racing;
    // Only the static pointer is cleared; the component still exists and is in Racing, so the tag
    // must cope with the missing instance itself.
    RaceManager::instance = nullptr;
    tag.Update();
    EXPECT_FALSE(Shown(tag)) << "no race manager";
}

TEST_F(Markers, DistanceTextIsTruncatedMetres) {
    Statistics& ai = Racer("Ai", {0, 0, 29.9f}, 2);
    // A zero offset puts tag and opponent at the same point, so the expected distance is simply z.
    // Rounding would turn 29.9 into 30 and 23.5 into 24; truncation gives 29 and 23.
    RacerName& tag = Tag(ai, RacerName::DisplayMode::AlwaysDisplay, {0, 0, 0});
    for (auto [z, text] : std::vector<std::pair<float, std::string>>{{29.9f, "29M"}, {23.5f, "23M"}, {0.4f, "0M"}}) {
        ai.transform().SetPosition({0, 0, z});
        tag.Update();
        EXPECT_EQ(tag.racerDistance->text, text) << z;
    }
}

// A tag without its texts, player or target does nothing and does not crash.
TEST_F(Markers, IncompleteTagsAreHarmless) {
    RacerName& tag = Tag(Racer("Ai", {0, 0, 10}, 2), RacerName::DisplayMode::AlwaysDisplay);
    tag.racerPosition = nullptr;
    tag.racerName = nullptr;
    // Each text is optional by itself: the distance is still written with the other two gone. This
    // update also leaves the tag shown for the check below.
    tag.Update();
    EXPECT_EQ(tag.racerDistance->text, "10M");
    tag.player = nullptr;
    // Paused would normally hide the tag, so staying shown proves that Update() gives up before it
    // touches visibility.
    race->_raceState = RaceState::Paused;
    tag.Update();
    EXPECT_TRUE(Shown(tag)) << "without a player the tag is left as it was";
}

// The pointer's height is set once at the first frame; it follows the racer across the ground
// and turns only about the vertical.
TEST_F(Markers, PointerHeightFixedAndYawOnly) {
    Statistics& ai = Racer("Ai", {3, 2, 7}, 2);
    engine::GameObject& o = world.CreateGameObject("Pointer");
    auto& pointer = o.AddComponent<Tolvex::RacerPointer>();
    pointer.target = &ai.gameObject();
    // A whole frame is run, not just an update, so that the pointer's first-frame set-up fixes its
    // height before the racer moves.
    world.Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(pointer.wantedHeight, 27);
    // Rises from 2 to 9 and tilts the car, so a pointer copying its height or full rotation would
    // fail below.
    ai.transform().SetPositionAndRotation({-20, 9, 40}, engine::Quat::Euler(15, 120, -10));
    world.Frame(1.0 / 60);
    const engine::Vector3 at = o.transform().position();
    EXPECT_NEAR(at.x, -20, 1e-4f);
    EXPECT_NEAR(at.y, 27, 1e-4f);
    EXPECT_NEAR(at.z, 40, 1e-4f);
    const engine::Vector3 up = o.transform().up();
    // Copying the car's rotation would give about 0.95 here, cos 15 times cos 10.
    EXPECT_NEAR(up.y, 1, 1e-5f) << "no pitch or roll";
    // The heading of a pitched and rolled car is close to, not exactly, its yaw.
    EXPECT_NEAR(o.transform().eulerAngles().y, 120, 3);

    pointer.target = nullptr;
    world.Frame(1.0 / 60);
    EXPECT_NEAR(o.transform().position().x, -20, 1e-4f) << "without a target it stays";
}

class Arrow : public Markers {
protected:
    Arrow() {
        arrowObject = &world.CreateGameObject("WaypointArrow");
        // Two units above the node's level, so aiming straight at the node would pitch the arrow
        // by about 8 degrees; yaw alone must ignore that.
        arrowObject->transform().SetPosition({0, 2, 0});
        node = &world.CreateGameObject("Node 1");
        // Ten along both x and z from the player, which makes the expected yaw 45 degrees.
        node->transform().SetPosition({10, 0, 10});
        player->path = {node};
        player->currentNodeNumber = 0;
        arrow = &player->gameObject().AddComponent<Tolvex::WaypointArrow>();
        // Start() finds the arrow object without being given it, so that object has to exist by
        // now.
        arrow->Start();
        race->raceStarted = true;
        // Update() is called without Frame(), so the frame time is set by hand.
        world.time().deltaTime = 1.0f / 60;
    }
    void Updates(int n) {
        for (int i = 0; i < n; ++i) arrow->Update();
    }
    engine::GameObject* arrowObject = nullptr;
    engine::GameObject* node = nullptr;
    Tolvex::WaypointArrow* arrow = nullptr;
};

// The arrow turns, by yaw alone, towards the current node, and only while the race runs.
TEST_F(Arrow, TurnsTowardsTheNodeByYawAlone) {
    EXPECT_EQ(arrow->waypointArrow.get(), arrowObject);
    // Starts tilted to show that pitch and roll are cleared in a single update while the yaw is
    // still blending.
    arrowObject->transform().SetEulerAngles({20, 0, 10});
    Updates(1);
    const engine::Vector3 euler = arrowObject->transform().eulerAngles();
    EXPECT_NEAR(euler.x, 0, 1e-3f);
    EXPECT_NEAR(euler.z, 0, 1e-3f);
    EXPECT_GT(euler.y, 0);
    EXPECT_LT(euler.y, 10) << "blended, not snapped";
    // Ten seconds of updates; a blend only closes in on 45, hence the half-degree tolerance.
    Updates(600);
    EXPECT_NEAR(arrowObject->transform().eulerAngles().y, 45, 0.5f);
}

TEST_F(Arrow, HiddenUnlessTheRaceRuns) {
    struct {
        bool started, completed, show, active;
    } cases[] = {{false, false, true, false}, {true, false, true, true}, {true, true, true, false}, {true, false, false, false}};
    // Only started, not completed and show together make the arrow visible; the other rows each
    // break one of these.
    for (auto c : cases) {
        race->raceStarted = c.started;
        race->raceCompleted = c.completed;
        arrow->show = c.show;
        Updates(1);
        EXPECT_EQ(arrowObject->activeSelf(), c.active) << c.started << c.completed << c.show;
    }
    // No route yet: the arrow is left alone.
    race->raceStarted = false;
    // With a route, a race that has not started would hide the arrow. With none, index 0 is out of
    // range, so Update() must leave before using it, and the arrow stays on.
    player->path.clear();
    arrowObject->SetActive(true);
    Updates(1);
    EXPECT_TRUE(arrowObject->activeSelf());
}

// A triangle wave of unscaled time: 0 up to 1 and back in 2 / fadeSpeed seconds.
TEST(TextAlpha, TriangleWaveOnUnscaledTime) {
    struct {
        float t, speed, alpha;
    } cases[] = {{0, 2, 0}, {0.25f, 2, 0.5f}, {0.5f, 2, 1}, {0.75f, 2, 0.5f}, {1, 2, 0}, {1.5f, 1, 0.5f}, {3.25f, 2, 0.5f}};
    // The product of time and speed repeats every 2 and folds back above 1: 0.75 at speed 2 gives
    // 1.5, so 0.5, and 3.25 gives 6.5, which wraps to 0.5.
    for (auto c : cases) EXPECT_NEAR(Tolvex::TextAlpha::AlphaAt(c.t, c.speed), c.alpha, 1e-4f) << c.t << " " << c.speed;

    engine::World world;
    engine::GameObject& o = world.CreateGameObject("Wrong Way");
    auto& text = o.AddComponent<engine::ui::Text>();
    text.text = "WRONG WAY";
    text.color = {1, 0.2f, 0.1f, 1};
    auto& blink = o.AddComponent<Tolvex::TextAlpha>();
    blink.Start();
    // Stops scaled time as a pause does; only the unscaled clock set next can drive the blink.
    world.time().timeScale = 0;
    world.time().unscaledTime = 0.25;
    blink.Update();
    EXPECT_EQ(text.color, engine::Color(1, 0.2f, 0.1f, 0.5f)) << "paused, still blinking";
    text.text = "";
    // The wave would be at 1 now, so an alpha still at 0.5 shows that the update was skipped.
    world.time().unscaledTime = 0.5;
    blink.Update();
    EXPECT_FLOAT_EQ(text.color.w, 0.5f) << "an empty text keeps its colour";
    text.text = "WRONG WAY";
    // The words are back and the wave is still at 1, so only the disabled component can explain
    // the unchanged alpha.
    text.SetEnabled(false);
    blink.Update();
    EXPECT_FLOAT_EQ(text.color.w, 0.5f);
}

} // namespace
