/*
 * Keeps one racer's race: laps, clocks, route progress, checkpoints, speed-trap total and
 * respawning. Start takes the route and the checkpoints that count from RaceManager, and Update
 * then measures movement, advances along the nodes, runs the clocks and watches for wrong-way or
 * overturned cars. Trigger volumes drive the rest: the finish line leads to NewLap, once GetPath
 * has seen the last node, and NewLap resets the per-lap state and may lead to FinishRace.
 * Knockouts, respawns and the end of the race go through RaceManager.
 */
#include "race/Statistics.h"

#include <algorithm>
#include <cmath>

#include "career/DataManager.h"
#include "career/ProfileKeys.h"
#include "platform/carpackage/CarAIController.h"
#include "platform/carpackage/CarController.h"
#include "platform/core/TextFormat.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/prefs/PlayerPrefs.h"
#include "presentation/RaceUI.h"
#include "race/Checkpoint.h"
#include "race/Hierarchy.h"
#include "race/RaceManager.h"
#include "race/RacerBody.h"
#include "race/RankManager.h"
#include "race/SpeedUnit.h"
#include "vehicles/OpponentControl.h"

namespace Tolvex {

using engine::Vector3;

namespace {
const engine::Color kWhite{1, 1, 1, 1};

void Info(const std::string& text, float seconds) {
    if (RaceUI* ui = RaceUI::instance.get()) ui->ShowRaceInfo(text, seconds, kWhite);
}
} // namespace

bool Statistics::IsPlayer() const { return CompareTag("Player"); }

void Statistics::Start() {
    // Without a race manager the component switches itself off, which lets the set-up below use
    // `instance` unchecked.
    if (!RaceManager::instance) {
        SetEnabled(false);
        return;
    }
    FindPath();
    FindCheckpoints();
    Initialize();
    framePosition_ = transform().position();
    // A player car gets the periodic stuck check only while ControllerType() is 0; other racers
    // get it regardless.
    if (IsPlayer() && Manager::DataManager::ControllerType() != 0) return;
    _lastPosition = transform().position();
    if (!stuckChecksRunning_) {
        stuckChecksRunning_ = true;
        StartCoroutine(StuckChecks());
    }
}

void Statistics::FindPath() {
    RaceManager& race = *RaceManager::instance;
    if (!race.pathContainer) return;
    path.clear();
    for (engine::GameObject* node : Descendants(race.pathContainer.get())) path.emplace_back(node);
    passednodes.assign(path.size(), false);
    lastNodePassed_ = false;
    // Gives RespawnNode a place to return before the first node is reached.
    if (!path.empty()) lastPassedNode = path.front();
}

void Statistics::FindCheckpoints() {
    RaceManager& race = *RaceManager::instance;
    if (!race.checkpointContainer) return;
    checkpoints.clear();
    for (Checkpoint* c : race.checkpointContainer->GetComponentsInChildren<Checkpoint>()) {
        // In the other race modes nothing qualifies, so the list stays empty and EnterVolume
        // passes over the gates.
        const bool counts = (race._raceType == RaceType::Checkpoints && c->checkpointType == CheckpointType::TimeCheckpoint) ||
                            (race._raceType == RaceType::SpeedTrap && c->checkpointType == CheckpointType::Speedtrap);
        if (counts) checkpoints.emplace_back(&c->gameObject());
    }
    passedcheckpoints.assign(checkpoints.size(), false);
}

void Statistics::Initialize() {
    RaceManager& race = *RaceManager::instance;
    lap = 1;
    switch (race._raceType) {
    case RaceType::Elimination: _lapTimeCounter = race.eliminationTime; break;
    case RaceType::Checkpoints: _lapTimeCounter = race.initialCheckpointTime; break;
    case RaceType::Drift:
        if (race.timeLimit) _lapTimeCounter = race.driftTimeLimit;
        break;
    default: break;
    }
    infiniteLaps = race._raceType == RaceType::TimeTrial;
}

void Statistics::Update() {
    RaceManager* race = RaceManager::instance.get();
    if (!race) return;
    // Comes first because CheckForWrongway judges speed from this frame's measurement.
    // CheckForRespawn comes last because it reads goingWrongway.
    MeasureVelocity();
    GetPath();
    CalculateRaceTimes();
    CheckForWrongway();
    if (race->raceStarted) CheckForRespawn();
}

void Statistics::MeasureVelocity() {
    const Vector3 now = transform().position();
    const float dt = engine::Time::deltaTime();
    // With no time passed, the last velocity stands and a division by zero is avoided.
    if (dt > 0) {
        measuredVelocity_ = (now - framePosition_) / dt;
        measured_ = true;
    }
    framePosition_ = now;
}

Vector3 Statistics::Velocity() const {
    return RacerBody::Velocity(gameObject(), measured_ ? measuredVelocity_ : Vector3(0, 0, 0));
}

void Statistics::GetPath() {
    if (path.empty()) return;
    if (currentNodeNumber >= static_cast<int>(path.size())) currentNodeNumber = 0;
    const int index = currentNodeNumber;
    engine::GameObject* node = path[static_cast<std::size_t>(index)].get();
    // Just the next node in sequence is tested, and against `target` rather than the car, so nodes
    // are not taken out of order.
    if (node && target &&
        engine::Vec::Distance(target->transform().position(), nodePosition_.Of(node->transform())) <= _registerDistance) {
        ++currentNodeNumber;
        passednodes[static_cast<std::size_t>(index)] = true;
        if (static_cast<std::size_t>(index) + 1 == passednodes.size()) lastNodePassed_ = true;
        // One node behind the one just reached. With 5 nodes, reaching index 3 records node 2, and
        // reaching index 0 wraps round to node 4.
        lastPassedNode = path[index == 0 ? path.size() - 1 : static_cast<std::size_t>(index - 1)];
    }
    // Stays true after the node index wraps to 0, until the flag is cleared for a new lap, so the
    // car has time to reach the line.
    passedAllNodes = lastNodePassed_;
    if (currentNodeNumber >= static_cast<int>(path.size())) currentNodeNumber = 0;
}

void Statistics::CalculateRaceTimes() {
    RaceManager& race = *RaceManager::instance;
    const float dt = engine::Time::deltaTime();
    if (race.raceStarted && !knockedOut && !finishedRace) {
        if (race.timerType == TimerType::CountDown) {
            _lapTimeCounter -= dt;
            // Running out acts in two modes here: Checkpoints knocks the racer out and Drift
            // finishes its race. In the others the counter runs on below zero.
            if (_lapTimeCounter <= 0) {
                if (race._raceType == RaceType::Checkpoints) {
                    knockedOut = true;
                    race.KnockoutRacer(this);
                } else if (race._raceType == RaceType::Drift && !knockedOut && !finishedRace) {
                    FinishRace();
                }
            }
        } else {
            _lapTimeCounter += dt;
        }
        _totalTimeCounter += dt;
    }
    // Formatting is put off while the world is not drawn. The values are saved so that a later
    // PrintClocks writes the times of this frame, even if the counters have moved since.
    lapClockDue_ = _lapTimeCounter;
    totalClockDue_ = _totalTimeCounter;
    clocksUnprinted_ = true;
    if (const engine::World* world = gameObject().world(); !world || world->drawn()) PrintClocks();
}

void Statistics::PrintClocks() {
    if (!clocksUnprinted_) return;
    RaceManager::FormatTime(lapClockDue_, currentLapTime);
    RaceManager::FormatTime(totalClockDue_, totalRaceTime);
    clocksUnprinted_ = false;
}

std::string Statistics::TotalRaceTimeText() const {
    return clocksUnprinted_ ? RaceManager::FormatTime(totalClockDue_) : totalRaceTime;
}

void Statistics::CheckForWrongway() {
    // Read before the timer is updated, so the flag follows one frame after a full second of wrong
    // driving.
    goingWrongway = _wrongwayTimer >= 1;
    if (!target) return;
    const engine::Quaternion along = target->transform().rotation(), heading = transform().rotation();
    // Headed within 110 degrees of the route (nearly always) can never read as 120 apart.
    bool wrong = false;
    if (!engine::Quat::YawsSurelyWithin(along, heading, 110)) {
        // This is the raw difference, with no wrapping. Yaws of 350 and 10 differ by 340 and fall
        // outside the band, as they should for nearly equal headings; 10 and 200 differ by 190 and
        // count as wrong.
        const float d = std::fabs(engine::Quat::Yaw(along) - engine::Quat::Yaw(heading));
        wrong = d >= 120 && d <= 230;
    }
    if (wrong && engine::Vec::Magnitude(Velocity()) >= 5) _wrongwayTimer += engine::Time::deltaTime();
    else _wrongwayTimer = 0;
}

void Statistics::CheckForRespawn() {
    if (finishedRace && knockedOut) return;
    RaceManager& race = *RaceManager::instance;
    // A car within 70 degrees of level (nearly always) is not on its side or roof.
    const engine::Quaternion tilt = transform().localRotation();
    bool flipped = false;
    if (!engine::Quat::RollSurelyWithin(tilt, 70)) {
        const float roll = engine::Quat::Roll(tilt);
        // Roll is taken as 0 to 360: 180 is on the roof, while 350 is a lean of 10 degrees and
        // passes.
        flipped = roll > 80 && roll < 280;
    }
    if (flipped || (race.forceWrongwayRespawn && goingWrongway)) {
        _reviveTimer += engine::Time::deltaTime();
        if (_reviveTimer >= 1) {
            race.RespawnRacer(&gameObject(), RespawnNode(), 1.0f);
            _reviveTimer = 0;
        }
    } else {
        _reviveTimer = 0;
    }
}

// Up to level 4 the last touched PositionPoint volume is preferred. Otherwise, or before one is
// touched, lastPassedNode is used, which is null if no route was found.
engine::GameObject* Statistics::RespawnNode() const {
    if (Manager::DataManager::CurrentLevel() <= 4 && _lastCheckPoint) return _lastCheckPoint.get();
    return lastPassedNode.get();
}

engine::Routine Statistics::StuckChecks() {
    co_await engine::WaitForSeconds{1.0f};
    while (stuckChecksRunning_) {
        CheckForStuck();
        if (!stuckChecksRunning_) break;
        co_await engine::WaitForSeconds{4.0f};
    }
}

void Statistics::CheckForStuck() {
    RaceManager* race = RaceManager::instance.get();
    if (race && race->raceCompleted) stuckChecksRunning_ = false;
    // Less than 1 unit from the last recorded spot counts as stuck. That spot is not updated on
    // this branch, so the next check still measures from it.
    if (engine::Vec::Distance(transform().position(), _lastPosition) < 1) {
        ReSpawnCar();
        return;
    }
    _lastPosition = transform().position();
}

void Statistics::ReSpawnCar() {
    if (RaceManager* race = RaceManager::instance.get()) race->RespawnRacer(&gameObject(), RespawnNode(), 0);
}

void Statistics::OnTriggerEnter(engine::Collider& other) {
    if (engine::GameObject* volume = RacerBody::ObjectOf(other)) EnterVolume(*volume);
}

void Statistics::EnterVolume(engine::GameObject& volume) {
    if (volume.CompareTag("PositionPoint")) _lastCheckPoint = &volume;
    if (volume.CompareTag("Completed") && !knockedOut && !finishedRace) FinishRace();
    // A crossing counts only once the route's last node is reached, so driving back and forth over
    // the line adds no laps. NewLap runs before the checkpoint test, so a volume that is both
    // counts its checkpoint towards the new lap.
    if ((volume.CompareTag("FinishLine") || volume.CompareTag("Finish")) && passedAllNodes) NewLap();
    // Nitro pickups ("NOS") are the nitro HUD's business once it exists; the pickup stays.
    if (const Checkpoint* gate = volume.GetComponent<Checkpoint>()) {
        // A checkpoint counts once per lap, and only the kind this race mode uses.
        auto it = std::find(checkpoints.begin(), checkpoints.end(), engine::Ref<engine::GameObject>(&volume));
        if (it != checkpoints.end()) {
            const auto index = static_cast<std::size_t>(it - checkpoints.begin());
            if (!passedcheckpoints[index]) {
                passedcheckpoints[index] = true;
                RegisterCheckpoint(gate->checkpointType, gate->timeToAdd);
            }
        }
    }
}

void Statistics::NewLap() {
    if (finishedRace || knockedOut) return;
    RaceManager& race = *RaceManager::instance;
    // Brings the lap text up to date before it is copied, since it may be unprinted in an undrawn
    // world.
    PrintClocks();
    prevLapTime = currentLapTime;
    // CheckForBestTime compares this value, so it is set first. The running counter is zeroed
    // further down, after both have been used.
    _prevLapCounter = _lapTimeCounter;
    CheckForBestTime();
    std::fill(passednodes.begin(), passednodes.end(), false);
    lastNodePassed_ = false;
    std::fill(passedcheckpoints.begin(), passedcheckpoints.end(), false);
    // Until the next frame looks at the nodes again, a second touch of the line must not count.
    passedAllNodes = false;
    ++lap;
    if (!infiniteLaps) {
        // With 3 laps, the crossing that makes `lap` 3 announces the final lap, and the one that
        // makes it 4 finishes the race.
        if (lap == race.totalLaps && race.showRaceInfoMessages && IsPlayer()) Info("Final Lap!", 2);
        if (lap > race.totalLaps && !knockedOut && !finishedRace) FinishRace();
    }
    if (race.timerType != TimerType::CountDown) _lapTimeCounter = 0;
    if (race._raceType == RaceType::LapKnockout) {
        RankManager* ranks = RankManager::instance.get();
        // Triggered by the racer in second-last place: with 4 still running, the one ranked 3rd
        // completes its lap and whoever is last is knocked out. `rank` is as of SetCarRank's
        // latest pass.
        if (ranks && rank == ranks->currentRacers - 1)
            if (Statistics* last = race.GetLastPlace()) race.KnockoutRacer(last);
    }
}

void Statistics::CheckForBestTime() {
    if (_bestLapCounter == 0) {
        _bestLapCounter = _lapTimeCounter;
        bestLapTime = RaceManager::FormatTime(_bestLapCounter);
        GhostVehicleLogic(true, false);
    } else if (_prevLapCounter < _bestLapCounter) {
        _bestLapCounter = _prevLapCounter;
        bestLapTime = RaceManager::FormatTime(_bestLapCounter);
        GhostVehicleLogic(false, true);
    } else if (_prevLapCounter > _bestLapCounter) {
        GhostVehicleLogic(false, false);
    }
    if (!IsPlayer()) return;
    RaceManager& race = *RaceManager::instance;
    const std::string& scene = gameObject().world()->activeSceneName();
    const std::string textKey = Manager::keys::BestTime.Key(scene);
    const std::string floatKey = Manager::keys::BestTimeFloat.Key(scene);
    auto store = [&] {
        engine::PlayerPrefs::SetString(textKey, RaceManager::FormatTime(_lapTimeCounter));
        engine::PlayerPrefs::SetFloat(floatKey, std::fabs(_lapTimeCounter));
        if (race.showRaceInfoMessages) Info("New best time!", 2);
    };
    if (!engine::PlayerPrefs::HasKey(floatKey)) store();
    // After a first store of 62.5 this compares 62.5 with itself and does nothing, so the message
    // is not shown twice.
    if (engine::PlayerPrefs::GetFloat(floatKey) > _lapTimeCounter) store();
}

void Statistics::GhostVehicleLogic(bool, bool) {
    // The time-trial ghost hooks in here: cache this lap, rebuild the ghost from the best one.
    // Nothing to do while no ghost recorder rides on the car.
}

void Statistics::FinishRace() {
    if (finishedRace) return;
    // Set before EndRace is called, so a second finish returns at once.
    finishedRace = true;
    RaceManager* race = RaceManager::instance.get();
    if (!race) return;
    if (IsPlayer()) race->EndRace(rank);
    if (race->continueAfterFinish) AiMode();
    else race->DisableRacerInput(gameObject());
}

// Parts are added only when absent, so repeated calls do not stack them. PlayerMode switches
// control back but leaves the added components on the car.
void Statistics::AiMode() {
    if (auto* car = GetComponent<engine::CarController>()) {
        car->externalController = true;
        if (!GetComponent<engine::CarAIController>()) gameObject().AddComponent<engine::CarAIController>();
    }
    if (auto* driver = GetComponent<OpponentControl>()) driver->SetEnabled(true);
    else gameObject().AddComponent<OpponentControl>();
}

void Statistics::PlayerMode() {
    if (auto* car = GetComponent<engine::CarController>()) car->externalController = false;
    if (auto* driver = GetComponent<OpponentControl>()) driver->SetEnabled(false);
}

float Statistics::CurrentSpeed() const {
    // Looked up again while the cached reference is empty, so a controller added later is found.
    if (!car_) car_ = GetComponent<engine::CarController>();
    if (const engine::CarController* car = car_.get()) return std::round(car->speed);
    // A car without a controller (moved by a replay or a script) is read off its movement,
    // in km/h, whole, as the car package reports speed.
    return std::round(engine::Vec::Magnitude(Velocity()) * 3.6f);
}

void Statistics::RegisterCheckpoint(CheckpointType type, float timeAdd) {
    if (finishedRace || knockedOut) return;
    RaceManager* race = RaceManager::instance.get();
    if (!race) return;
    if (type == CheckpointType::TimeCheckpoint) {
        ++checkpoint;
        // On a countdown this gives more time: 4 seconds left plus 5 makes 9.
        _lapTimeCounter += timeAdd;
        if (IsPlayer() && race->showRaceInfoMessages) Info("+ " + RaceManager::FormatTime(timeAdd), 1);
    } else if (race->_raceType == RaceType::SpeedTrap) {
        const float speed = CurrentSpeed();
        // RankManager orders a speed-trap race by this sum: traps passed at 120 and 95 give 215.
        speedRecord += speed;
        if (IsPlayer() && race->showRaceInfoMessages) Info("+ " + engine::Text::General(speed) + PackageSpeedUnitName(), 1);
    }
}

} // namespace Tolvex
