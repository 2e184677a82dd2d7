/*
 * Sets up and runs a race. Awake lets the DataLoader fill in the settings, then Start adapts them
 * to the race type, checks the route, places the cars and begins either the starting grid or the
 * countdown. StartRace hands over control and sets raceStarted, which respawns and the elimination
 * timer wait for. Later calls knock racers out, put them back on the route or end the race, where
 * the finishing position is judged against the career level. State changes here go through
 * SwitchRaceState, so that the race UI follows.
 */
#include "race/RaceManager.h"

#include <algorithm>

#include "career/DataManager.h"
#include "career/RaceManager.h"
#include "platform/carpackage/CarController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/TextFormat.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "presentation/CameraManager.h"
#include "presentation/RaceUI.h"
#include "presentation/RacerName.h"
#include "presentation/RacerPointer.h"
#include "race/DataLoader.h"
#include "race/DriftPointController.h"
#include "race/Hierarchy.h"
#include "race/ProgressTracker.h"
#include "race/RacerBody.h"
#include "race/RankManager.h"
#include "race/Statistics.h"
#include "race/WaypointCircuit.h"
#include "vehicles/OpponentControl.h"
#include "vehicles/PlayerControl.h"

namespace Tolvex {

namespace {
const engine::Color kWhite{1, 1, 1, 1};
} // namespace

std::vector<Statistics*> RaceManager::Racers() { return engine::FindObjectsOfType<Statistics>(); }

// Loading happens here and not in Start so that ConfigureRace already works with the loaded
// choices. Without a DataLoader the settings already on this component stand.
void RaceManager::Awake() {
    instance = this;
    if (!loadRacePreferences) return;
    DataLoader* loader = gameObject().world()->FindObjectOfType<DataLoader>();
    if (!loader) {
        engine::Log::Warning("Add a DataLoader component to your scene to load race preferences!");
        return;
    }
    loader->LoadRacePreferences();
}

void RaceManager::Start() { ConfigureRace(); }

// The order matters: the mode settings fix the racer count and whether the grid is shown, and
// SpawnRacers reads both. With an unusable route no car is placed.
bool RaceManager::ConfigureRace() {
    ApplyModeSettings();
    if (!ConfigureNodes()) {
        engine::Log::Error("The race route needs at least 2 nodes under its path container; the race is not set up.");
        return false;
    }
    SpawnRacers();
    return true;
}

void RaceManager::ApplyModeSettings() {
    switch (_raceType) {
    case RaceType::Circuit: timerType = TimerType::CountUp; break;
    case RaceType::LapKnockout:
        // A knockout needs at least two racers. The lap count is one less than the racer count, so
        // 6 racers give 5 laps.
        if (totalRacers <= 1) totalRacers = 2;
        timerType = TimerType::CountUp;
        totalLaps = totalRacers - 1;
        break;
    case RaceType::TimeTrial:
        enableReplay = false;
        showStartingGrid = false;
        timerType = TimerType::CountUp;
        totalRacers = 1;
        // Countdown returns at once in this mode and StartRace is not reached through it, so the
        // race is marked as started here.
        raceStarted = true;
        break;
    case RaceType::SpeedTrap: break;
    case RaceType::Checkpoints: timerType = TimerType::CountDown; break;
    case RaceType::Elimination:
        if (totalRacers <= 1) totalRacers = 2;
        timerType = TimerType::CountDown;
        eliminationCounter = eliminationTime;
        break;
    case RaceType::Drift:
        totalRacers = 1;
        showStartingGrid = false;
        timerType = timeLimit ? TimerType::CountDown : TimerType::CountUp;
        break;
    }
}

// Turns each node toward the next, and the last toward the first: of 4 nodes, node 3 looks at node
// (3 + 1) % 4 = 0. RespawnRacer copies the rotation of the node it is given, so a car put back on
// one of these faces along the route. With fewer than 2 nodes nothing is turned, as a lone node
// would look at itself.
bool RaceManager::ConfigureNodes() {
    std::vector<engine::GameObject*> nodes = Descendants(pathContainer.get());
    for (std::size_t i = 0; i < nodes.size() && nodes.size() >= 2; ++i)
        nodes[i]->transform().LookAt(nodes[(i + 1) % nodes.size()]->transform().position());
    WaypointCircuit* route = pathContainer ? pathContainer->GetComponent<WaypointCircuit>() : nullptr;
    // Tested before distances.back(), which must not be called on an empty list.
    if (!route || !route->HasPath()) return false;
    raceDistance = route->distances.back();
    return true;
}

// Caps val at otherVal and turns anything below 2 into 1: with a cap of 6, 8 gives 6 and 0 gives
// 1. The cap is tested first, so it should be at least 1, as it is in both calls from SpawnRacers.
int RaceManager::SetValue(int val, int otherVal) {
    if (otherVal < val) return otherVal;
    if (val < 2) return 1;
    return val;
}

std::string RaceManager::ReplaceString(std::string stringValue, const std::string& toRemove) {
    // An empty text is found at every position and erasing it removes nothing, so the loop below
    // would not end. The search resumes at the place of the last removal: "Car(Clone)(Clone)"
    // becomes "Car".
    if (toRemove.empty()) return stringValue;
    for (std::size_t at = stringValue.find(toRemove); at != std::string::npos; at = stringValue.find(toRemove, at))
        stringValue.erase(at, toRemove.size());
    return stringValue;
}

void RaceManager::SpawnRacers() {
    if (!playerCar) {
        engine::Log::Error("Please add a player vehicle!");
        return;
    }
    // Emptied first so that a second call does not list the slots twice.
    spawnpoints.clear();
    for (engine::GameObject* slot : Descendants(spawnpointContainer.get())) spawnpoints.emplace_back(slot);
    if (spawnpoints.empty()) {
        engine::Log::Error("The starting grid has no slots under its spawnpoint container; no racer is placed.");
        return;
    }

    // The racer count is limited to the slots first, because the player's rank is then limited to
    // that count, and the loop below uses the count to index spawnpoints.
    totalRacers = SetValue(totalRacers, static_cast<int>(spawnpoints.size()));
    playerStartRank = SetValue(playerStartRank, totalRacers);
    totalLaps = std::clamp(totalLaps, 1, 1000);
    if (_playerSpawnPosition == PlayerSpawnPosition::Randomized) playerStartRank = engine::Random::Range(1, totalRacers);
    // Templates that were destroyed meanwhile cannot be copied.
    std::erase_if(opponentCars, [](const engine::Ref<engine::GameObject>& t) { return !t; });
    // Order mode uses up one template for each AI car, so a short list would run out. Random picks
    // with duplicates leave the list whole, and 3 templates can fill 7 AI slots.
    if (static_cast<int>(opponentCars.size()) < totalRacers - 1) {
        _aiSpawnType = AISpawnType::Randomized;
        allowDuplicateRacers = true;
    }

    engine::World& world = *gameObject().world();
    for (int i = 0; i < totalRacers; ++i) {
        engine::GameObject* slot = spawnpoints[static_cast<std::size_t>(i)].get();
        if (!slot) continue;
        // Ranks count from 1 and slots from 0. When there are no templates at all, the AI slots
        // stay empty and only the player is placed.
        const bool playerSlot = i == playerStartRank - 1;
        if (!playerSlot && !opponentCars.empty()) {
            std::size_t index = 0;
            if (_aiSpawnType == AISpawnType::Randomized)
                index = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(opponentCars.size())));
            // Taken before the erase, which moves the later entries down one place. In Order mode
            // index 0 is used and erased each time, so the next template is then at the front.
            engine::GameObject* templ = opponentCars[index].get();
            if (_aiSpawnType == AISpawnType::Order || !allowDuplicateRacers) opponentCars.erase(opponentCars.begin() + static_cast<std::ptrdiff_t>(index));
            world.Instantiate(*templ, slot->transform().position(), slot->transform().rotation());
        } else if (playerSlot) {
            // A time trial can start away from the grid; without its own start point it uses the
            // slot.
            engine::GameObject* at = (_raceType == RaceType::TimeTrial && timeTrialStartPoint) ? timeTrialStartPoint.get() : slot;
            engine::GameObject& car = world.Instantiate(*playerCar, at->transform().position(), at->transform().rotation());
            _playerStatistic = car.GetComponent<Statistics>();
            if (_raceType == RaceType::Drift && !car.GetComponent<DriftPointController>()) car.AddComponent<DriftPointController>();
        }
    }

    // Comes after the loop, when the cars of this race exist. SetRacerPreferences finds them
    // through Racers().
    if (RankManager* ranks = RankManager::instance.get()) ranks->RefreshRacerCount();
    if (RaceUI* ui = RaceUI::instance.get()) ui->RefreshInRaceStandings();
    SetRacerPreferences();
    // On the grid the countdown waits for the grid screen's start action.
    if (showStartingGrid) {
        if (CameraManager* cameras = CameraManager::instance.get()) cameras->ActivateStartingGridCamera();
    } else {
        StartCountdown(countdownDelay);
    }
}

// Works on the Statistics found in the scene, not on a list kept by SpawnRacers, so a car that was
// already there is treated the same way.
void RaceManager::SetRacerPreferences() {
    std::vector<Statistics*> racers = Racers();
    if (opponentNamesList.empty()) LoadRacerNames();
    for (Statistics* racer : racers) {
        engine::GameObject& car = racer->gameObject();
        car.name = ReplaceString(car.name, "(Clone)");
        // The tag decides who is the player. The continue keeps the AI names, name tags and
        // difficulty away from that car.
        if (car.CompareTag("Player")) {
            if (assignPlayerName) racer->racerDetails.racerName = playerName;
            if (showRacerPointers && playerPointer) CreatePointer(*playerPointer, car);
            continue;
        }
        if (assignAiRacerNames) {
            if (opponentNamesList.empty()) {
                racer->racerDetails.racerName = FallbackRacerName();
            } else {
                const auto index = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(opponentNamesList.size())));
                racer->racerDetails.racerName = opponentNamesList[index];
                // A used name leaves the list, so it is given twice only if the list holds it
                // twice.
                opponentNamesList.erase(opponentNamesList.begin() + static_cast<std::ptrdiff_t>(index));
            }
        }
        if (showRacerNames && racerName) {
            engine::GameObject& tagObject = gameObject().world()->Instantiate(*racerName);
            if (RacerName* tag = tagObject.GetComponent<RacerName>()) {
                // Set before Initialize, so that the tag already has its car when it sets itself
                // up.
                tag->target = &car;
                tag->Initialize();
            }
        }
        if (showRacerPointers && opponentPointer) CreatePointer(*opponentPointer, car);
        if (OpponentControl* driver = car.GetComponent<OpponentControl>()) driver->SetDifficulty(aiDifficulty);
    }
}

void RaceManager::CreatePointer(const engine::GameObject& templ, engine::GameObject& racer) {
    engine::GameObject& marker = gameObject().world()->Instantiate(templ);
    if (RacerPointer* pointer = marker.GetComponent<RacerPointer>()) pointer->target = &racer;
}

std::string RaceManager::FallbackRacerName() {
    // The counter is still 0 only for the first numbered name, so the warning is logged once. That
    // name is "Racer 1", as the counter rises before it is used.
    if (fallbackNames_ == 0)
        engine::Log::Warning("The racer names list has run out; the remaining AI racers get numbered names.");
    return "Racer " + std::to_string(++fallbackNames_);
}

void RaceManager::LoadRacerNames() {
    opponentNames = engine::Resources::LoadText("RacerNames");
    // The name list stays empty in this case, and SetRacerPreferences takes its names from
    // FallbackRacerName.
    if (!opponentNames) {
        engine::Log::Warning("The racer names list \"RacerNames\" was not found; AI racers get numbered names.");
        return;
    }
    nameReader.emplace(opponentNames->text);
    // A blank line is not a name.
    while (auto line = nameReader->ReadLine())
        if (!line->empty()) opponentNamesList.push_back(*line);
}

void RaceManager::StartCountdown(float delay) { StartCoroutine(Countdown(delay)); }

engine::Routine RaceManager::Countdown(float delay) {
    if (_raceType == RaceType::TimeTrial) co_return;
    // The state is Racing from here on, although the cars are released only by StartRace. Code
    // that needs the real start has to look at raceStarted.
    SwitchRaceState(RaceState::Racing);
    if (CameraManager* cameras = CameraManager::instance.get()) cameras->ActivatePlayerCamera();
    co_await engine::WaitForSeconds{delay};
    startCountdown = true;
    // One too high on purpose, because each tick lowers the number before showing it. From 3 it
    // starts at 4 and shows 3, 2 and 1; the tick to 0 shows nothing, and the next frame brings
    // "GO!".
    _currentCountdownTime = countdownFrom + 1;
    while (startCountdown) {
        _countdownTimer -= engine::Time::deltaTime();
        if (_currentCountdownTime <= 0) {
            startCountdown = false;
            if (RaceUI* ui = RaceUI::instance.get()) ui->SetCountDownText("GO!");
            StartRace();
            // The race is already running here; the wait only keeps "GO!" on the screen for a
            // second.
            co_await engine::WaitForSeconds{1.0f};
            if (RaceUI* ui = RaceUI::instance.get()) ui->SetCountDownText("");
            co_await engine::NextFrame{};
            co_return;
        }
        // Each tick sets the timer back to 1, which makes the numbers about a second apart.
        if (_countdownTimer < 0.01f) {
            --_currentCountdownTime;
            _countdownTimer = 1;
            if (_currentCountdownTime >= 1)
                if (RaceUI* ui = RaceUI::instance.get()) ui->SetCountDownText(engine::Text::Int(_currentCountdownTime));
        }
        co_await engine::NextFrame{};
    }
}

void RaceManager::StartRace() {
    for (Statistics* racer : Racers()) {
        if (auto* car = racer->GetComponent<engine::CarController>()) car->canControl = true;
        // Only Elimination fills this list. AllOpponentsEliminated later shrinks it to find out
        // whether the player is the last one left.
        if (_raceType == RaceType::Elimination) eliminationList.emplace_back(racer);
    }
    raceStarted = true;
}

void RaceManager::ResetPlayer() {
    if (_playerStatistic) _playerStatistic->ReSpawnCar();
}

void RaceManager::Update() {
    if (_raceType == RaceType::Elimination) RunEliminationTimer(engine::Time::deltaTime());
}

void RaceManager::RunEliminationTimer(float dt) {
    if (!raceStarted || _raceState == RaceState::Complete) return;
    eliminationCounter -= dt;
    if (eliminationCounter > 0) return;
    // Starts again from the full time and drops the overshoot: with 30 seconds, a counter that
    // reaches -0.01 goes back to 30, not 29.99.
    eliminationCounter = eliminationTime;
    RankManager* ranks = RankManager::instance.get();
    // A single remaining racer is not knocked out. The knockout comes before
    // AllOpponentsEliminated, which depends on the knockedOut flag it sets.
    if (ranks && ranks->currentRacers > 1) KnockoutRacer(GetLastPlace());
    AllOpponentsEliminated();
}

// ---- state, pause, respawn ---------------------------------------------------------------

void RaceManager::SwitchRaceState(RaceState state) {
    // Stored before the UI is told, so that the panels can be chosen by the new state.
    _raceState = state;
    if (RaceUI* ui = RaceUI::instance.get()) ui->UpdateUiPanels();
}

void RaceManager::PauseRace() {
    // A finished race or one still on the grid cannot be paused. Otherwise the call is a toggle,
    // and the time scale has to change together with the state or the game would stay frozen after
    // resuming.
    if (raceCompleted || _raceState == RaceState::StartingGrid) return;
    if (_raceState == RaceState::Paused) {
        SwitchRaceState(RaceState::Racing);
        engine::Time::SetTimeScale(1);
    } else {
        SwitchRaceState(RaceState::Paused);
        engine::Time::SetTimeScale(0);
    }
}

void RaceManager::RespawnRacer(engine::GameObject* racer, engine::GameObject* node, float ignoreCollisionTime) {
    if (!raceStarted || !racer) return;
    if (!node) {
        engine::Log::Warning("No respawn point for " + racer->name + " (the route has no nodes); it stays where it is.");
        return;
    }
    if (Statistics* stats = racer->GetComponent<Statistics>()) ++stats->respawns;
    // Stopped before the move, so that the car does not carry its old motion into the new place.
    // The 0.1 added to the height sets it down just above the node.
    RacerBody::Stop(*racer);
    racer->transform().SetPositionAndRotation(node->transform().position() + engine::Vector3(0, 0.1f, 0), node->transform().rotation());
    // The jump is no driving: read as speed by the progress tracker it would throw the route
    // target far ahead (across the infield, into a wall), and the driver, standing on the route
    // now, has not been stuck since.
    if (auto* tracker = racer->GetComponent<ProgressTracker>()) {
        tracker->lastPosition = racer->transform().position();
        tracker->speed = 0;
    }
    if (auto* driver = racer->GetComponent<OpponentControl>()) driver->stuckTimer = 0;
    // The layer lasts for ignoreCollisionTime seconds; RespawnSequence then puts the parts back on
    // "Default".
    ChangeLayer(*racer, "IgnoreCollision");
    StartCoroutine(RespawnSequence(racer, ignoreCollisionTime));
}

// The racer is held as a Ref because the car may be destroyed during the wait; the test afterwards
// then leaves it alone.
engine::Routine RaceManager::RespawnSequence(engine::Ref<engine::GameObject> racer, float ignoreCollisionTime) {
    co_await engine::WaitForSeconds{ignoreCollisionTime};
    if (racer) ChangeLayer(*racer, "Default");
}

void RaceManager::ChangeLayer(engine::GameObject& racer, std::string_view layerName) {
    const int layer = RacerBody::LayerNamed(layerName);
    racer.VisitHierarchy([&](const engine::GameObject& o) {
        // Only the objects below the car change layer; the car's root object keeps its own.
        if (&o != &racer) const_cast<engine::GameObject&>(o).layer = layer;
        return true;
    });
}

// ---- end of race ---------------------------------------------------------------------------

void RaceManager::EndRace(int rank) {
    // Set at once, which blocks PauseRace, while the state becomes Complete only later in
    // EndRaceRoutine.
    raceCompleted = true;
    if (CalculateGameResults(rank)) {
        StartCoroutine(EndRaceRoutine());
        return;
    }
    RaceUI* ui = RaceUI::instance.get();
    if (!ui) return;
    const auto& table = Managers::RaceManager::instance->rewards;
    // CalculateGameResults returns false only when the rewards table exists and the level is
    // inside it, so the index needs no second check here.
    const int required = table[static_cast<std::size_t>(Manager::DataManager::CurrentLevel())].minimumPositionToComplete;
    ui->SetFailRace("WRONG POSITION", "YOU GOT " + engine::Text::Int(rank) + "POSITION. BUT REQUIRED POSITION IS " + engine::Text::Int(required));
    if (ui->failRacePanel) ui->failRacePanel->SetActive(true);
}

bool RaceManager::CalculateGameResults(int pos) {
    const int level = Manager::DataManager::CurrentLevel();
    Managers::RaceManager* levels = Managers::RaceManager::instance.get();
    if (!levels || level < 0 || level >= static_cast<int>(levels->rewards.size())) {
        // Without the level's requirement the result cannot be judged: the race ends as
        // complete, and the career does not move on.
        engine::Log::Error("No Rewards entry for level " + engine::Text::Int(level) + "; the race result is not judged.");
        return true;
    }
    // A lower position is better: a requirement of 3 passes a third place and fails a fourth.
    if (levels->rewards[static_cast<std::size_t>(level)].minimumPositionToComplete < pos) return false;
    // Levels count from 0, and only the newest one opens another. With 4 unlocked, passing level 3
    // makes it 5, while passing level 1 again leaves it at 4.
    if (Manager::DataManager::UnlockedLevels() <= level) Manager::DataManager::UnlockedLevels(Manager::DataManager::UnlockedLevels() + 1);
    return true;
}

engine::Routine RaceManager::EndRaceRoutine() {
    if (RaceUI* ui = RaceUI::instance.get()) ui->DisableRacePanelChildren();
    co_await engine::WaitForSeconds{0};
    if (autoStartReplay) AutoStartReplay();
    SwitchRaceState(RaceState::Complete);
}

void RaceManager::KnockoutRacer(Statistics* racer) {
    if (!racer) return;
    racer->knockedOut = true;
    // These texts serve the race types that are not named below, where running out of time is the
    // reason.
    const char* title = "TIMED OUT";
    const char* reason = "You ran out of time.";
    const char* suffix = " timed out.";
    if (_raceType == RaceType::LapKnockout) {
        title = "KNOCKED OUT";
        reason = "You were knocked out of the race.";
        suffix = " knocked out.";
    } else if (_raceType == RaceType::Elimination) {
        title = "ELIMINATED";
        reason = "You were eliminated from the race.";
        suffix = " eliminated.";
    }
    RaceUI* ui = RaceUI::instance.get();
    // Only the player's knockout changes the race state and shows the fail texts; an AI car drops
    // out while the race goes on.
    if (racer->IsPlayer()) {
        SwitchRaceState(RaceState::KnockedOut);
        racer->AiMode();
        if (ui) ui->SetFailRace(title, reason);
    }
    if (showRaceInfoMessages && ui) ui->ShowRaceInfo(racer->racerDetails.racerName + suffix, 2, kWhite);
    ChangeLayer(racer->gameObject(), "IgnoreCollision");
    if (RankManager* ranks = RankManager::instance.get()) ranks->RefreshRacerCount();
}

Statistics* RaceManager::GetLastPlace() const {
    RankManager* ranks = RankManager::instance.get();
    if (!ranks) return nullptr;
    // currentRacers marks the end of the ranks still in play: with 4 current racers, entry 3 is
    // last. Without a valid entry the result is null, which KnockoutRacer ignores.
    const int last = ranks->currentRacers - 1;
    if (last < 0 || last >= static_cast<int>(ranks->racerRanks.size())) return nullptr;
    engine::GameObject* car = ranks->racerRanks[static_cast<std::size_t>(last)].racer.get();
    return car ? car->GetComponent<Statistics>() : nullptr;
}

void RaceManager::AllOpponentsEliminated() {
    // Destroyed and knocked-out racers leave the list first, so the entry tested next is a live
    // one. If the player is the only one left, the race is won and finished for them.
    std::erase_if(eliminationList, [](const engine::Ref<Statistics>& s) { return !s || s->knockedOut; });
    if (eliminationList.size() == 1 && eliminationList.front()->IsPlayer()) eliminationList.front()->FinishRace();
}

void RaceManager::CreateGhostVehicle(engine::GameObject& racer) {
    // There is one ghost at a time, so the previous one goes before the new copy is made.
    if (activeGhostCar) gameObject().world()->Destroy(activeGhostCar.get());
    engine::GameObject& copy = gameObject().world()->Instantiate(racer, engine::Vector3(0, 0, 0), engine::Quat::Identity());
    copy.name = "Ghost";
    // The copy comes with the car's tag; without this change a test for "Player" would match the
    // ghost too.
    copy.tag = "Untagged";
    activeGhostCar = &copy;
    ChangeLayer(copy, "IgnoreCollision");
    ChangeMaterial(copy);
    DisableRacerInput(copy);
}

void RaceManager::ChangeMaterial(engine::GameObject& racer) {
    for (engine::MeshRenderer* renderer : racer.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        // Taken by reference, so that the assignments below replace the renderer's own entries.
        // With useGhostMaterial they all share the one ghostMaterial.
        for (auto& material : renderer->sharedMaterials) {
            if (useGhostMaterial) {
                material = ghostMaterial;
                continue;
            }
            // A copy: the car the ghost was made from keeps its paint.
            auto ghost = material ? std::make_shared<engine::Material>(*material) : std::make_shared<engine::Material>();
            ghost->transparent = true;
            ghost->color.w = ghostAlpha;
            material = std::move(ghost);
        }
    }
}

void RaceManager::DisableRacerInput(engine::GameObject& racer) {
    if (OpponentControl* driver = racer.GetComponent<OpponentControl>()) driver->SetEnabled(false);
    if (PlayerControl* player = racer.GetComponent<PlayerControl>()) player->SetEnabled(false);
    // Marking the ghost as finished also makes its ProgressTracker, if it has one, report a
    // completion of 100.
    if (Statistics* stats = racer.GetComponent<Statistics>()) stats->finishedRace = true;
    if (auto* car = racer.GetComponent<engine::CarController>()) car->canControl = false;
}

std::string RaceManager::FormatTime(float time) { return engine::Text::RaceTime(time); }
// Writes into the caller's string, which can be kept and used again for a time shown each frame.
void RaceManager::FormatTime(float time, std::string& out) { engine::Text::RaceTime(time, out); }

void RaceManager::AutoStartReplay() {
    // Nothing recorded, nothing to replay: the replay recorder starts it once it exists.
}

} // namespace Tolvex
