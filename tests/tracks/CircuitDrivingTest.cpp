// A stock car on a real circuit: it stands on the road at its grid slot, and driven flat out
// without steering it ends against the barrier of the first corner, never through it.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Transform.h"
#include "support/DrivingFixture.h"
#include "tracks/SampleIndex.h"
#include "tracks/TrackLayoutFile.h"
#include "tracks/TrackObjects.h"
#include "tracks/TrackSurfaces.h"

using namespace Tolvex::Tracks;
using engine::Vector3;

TEST(CircuitDrivingTest, CarStandsOnTheGridAndTheBarrierHoldsIt) {
    std::string error;
    const auto layout = LoadTrackLayout(TrackLayoutPath(TOLVEX_ASSETS_DIR, "Environment-1"), error);
    ASSERT_TRUE(layout) << error;
    const TrackModel model = BuildTrack(*layout);
    const SampleIndex index(model.centreline);

    // The fixture's own ground shrinks to a speck under the line; the circuit brings its own.
    testsupport::DrivingFixture drive(0.01f);
    DefineSurfaceMaterials();
    drive.world.Adopt(MakeCircuitObjects(model));
    const Pose& pole = model.placements.gridSlots.front();
    engine::CarController& car =
        drive.AddCar(engine::StockCar(engine::StockCarKinds().front()), pole.position, pole.rotation);

    const auto settled = drive.Drive(car, 2, nullptr);
    EXPECT_EQ(settled.back().grounded(), 4);
    EXPECT_NEAR(settled.back().position.y, pole.position.y - kSpawnLift, 1.f);
    EXPECT_LT(std::abs(settled.back().speed), 1.f);

    const float wall = BarrierOffset(model.layout, model.centreline.samples().front());
    float furthest = 0;
    const auto run = drive.Drive(car, 20, [](float, engine::CarController& c) { c.throttleInput = 1; });
    for (const auto& s : run) {
        const int k = index.Nearest(s.position.x, s.position.z, 200.f);
        ASSERT_GE(k, 0) << s.time;
        const auto& c = model.centreline.samples()[k];
        const float lateral = std::abs(glm::dot(s.position - c.position, c.right));
        EXPECT_LT(lateral, wall) << "through the barrier at " << s.time << " s";
        EXPECT_GT(s.position.y, c.position.y - 1.f) << "fell through at " << s.time << " s";
        furthest = std::max(furthest, c.distance < model.LapLength() / 2 ? c.distance : 0.f);
    }
    // It got going and reached the first corner (the straight after the line is 145 m).
    EXPECT_GT(furthest, 140.f);
}
