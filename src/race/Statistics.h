#pragma once
// The per-racer record every race component reads: laps and passed nodes, lap and race
// timers, best laps (the player's best per track goes to the profile), wrong-way, flip and
// stuck detection with respawns, the finish, and the hand-over of finished cars to the AI.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "platform/core/Transform.h"
#include "race/CheckpointType.h"
#include "race/RacerDetails.h"

namespace engine {
class CarController;
}

namespace Tolvex {

class Checkpoint;

class Statistics : public engine::Component {
    // What every frame's Update (and the ranking's walk) reads lies first and together, in
    // three lines or four, ahead of the names and texts; the order has no other meaning.
    engine::Vector3 framePosition_{0, 0, 0};
    engine::Vector3 measuredVelocity_{0, 0, 0};
    bool measured_ = false;
    // Nobody sees the clock texts in an undrawn world: they are printed only when read.
    bool clocksUnprinted_ = false;
    float lapClockDue_ = 0, totalClockDue_ = 0;
    // passednodes.back(), kept here where every frame reads it: the flags live in a line of
    // their own and change only when a node is passed or the lap starts again.
    bool lastNodePassed_ = false;

public:
    int rank = 0;
    float _lapTimeCounter = 0;
    float _totalTimeCounter = 0;
    float _registerDistance = 10;
    float _reviveTimer = 0;
    float _wrongwayTimer = 0;
    int currentNodeNumber = 0;
    float speedRecord = 0;
    bool finishedRace = false;
    bool knockedOut = false;
    bool goingWrongway = false;
    bool passedAllNodes = false;
    engine::Ref<engine::GameObject> target;
    std::vector<engine::Ref<engine::GameObject>> path;
    std::vector<bool> passednodes;

private:
    engine::RememberedPosition nodePosition_; // the next node's: nodes stand still

public:
    RacerDetails racerDetails;
    int lap = 0;
    int checkpoint = 0;
    std::string currentLapTime;
    std::string prevLapTime;
    std::string totalRaceTime;
    std::string bestLapTime;
    float _prevLapCounter = 0;
    float _bestLapCounter = 0;
    engine::Ref<engine::GameObject> lastPassedNode;
    std::vector<engine::Ref<engine::GameObject>> checkpoints;
    std::vector<bool> passedcheckpoints;
    bool infiniteLaps = false;
    engine::Ref<engine::GameObject> _lastCheckPoint;
    engine::Vector3 _lastPosition{0, 0, 0};
    // How often the race manager has put this car back on the track (for run reports).
    int respawns = 0;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void FindPath();
    void FindCheckpoints();
    void Initialize();
    void GetPath();
    void CalculateRaceTimes();
    void CheckForWrongway();
    void CheckForRespawn();
    void CheckForStuck();
    void ReSpawnCar();
    void NewLap();
    void CheckForBestTime();
    void GhostVehicleLogic(bool firstLap, bool beatLastLap);
    void FinishRace();
    void AiMode();
    void PlayerMode();
    void RegisterCheckpoint(CheckpointType type, float timeAdd);

    // What a car entering a trigger volume does, by the volume's tag (and, for checkpoints, its
    // Checkpoint): the physics calls it through OnTriggerEnter, tests call it directly.
    void EnterVolume(engine::GameObject& volume);
    // Where a respawn puts the car: the last respawn point entered on the early levels, the node
    // before the last passed one otherwise, and the last passed node whenever there is no
    // respawn point yet.
    engine::GameObject* RespawnNode() const;
    bool IsPlayer() const;
    // The race clock as text. An undrawn world leaves the clock texts unprinted each frame, so
    // whoever reads them without a screen asks here.
    std::string TotalRaceTimeText() const;
    // The car's velocity: its body's, or, for a car without one, measured from its movement.
    engine::Vector3 Velocity() const;
    // Speed shown at a speed trap, from whichever car controller the racer has.
    float CurrentSpeed() const;

private:
    engine::Routine StuckChecks();
    void MeasureVelocity();
    // Prints the clock texts with the values they were last due to show.
    void PrintClocks();

    bool stuckChecksRunning_ = false;
    // Looked up once and kept while it lives (a car's first controller stays its first).
    mutable engine::Ref<engine::CarController> car_;
};

} // namespace Tolvex
