#pragma once
// The race singleton of a race scene: its settings and state. Every race component reads them
// through `instance`.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/RaceTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "platform/core/Resources.h"
#include "platform/core/StringReader.h"

namespace engine {
class Material;
}

namespace Tolvex {

class Statistics;

enum class PlayerSpawnPosition { Randomized = 0, Selected = 1 };
enum class AISpawnType { Randomized = 0, Order = 1 };

class RaceManager : public engine::Component {
public:
    static inline engine::Ref<RaceManager> instance;

    AiDifficulty aiDifficulty = AiDifficulty::Custom;
    RaceType _raceType = RaceType::Circuit;
    RaceState _raceState = RaceState::StartingGrid;
    PlayerSpawnPosition _playerSpawnPosition = PlayerSpawnPosition::Randomized;
    AISpawnType _aiSpawnType = AISpawnType::Randomized;
    TimerType timerType = TimerType::CountUp;
    int totalLaps = 3;
    int totalRacers = 4;
    int playerStartRank = 4;
    int countdownFrom = 3;
    int _currentCountdownTime = 0;
    float raceDistance = 0;
    float countdownDelay = 3.0f;
    float _countdownTimer = 1.0f;
    float initialCheckpointTime = 10.0f;
    float driftTimeLimit = 60.0f;
    float eliminationTime = 30.0f;
    float eliminationCounter = 0;
    float ghostAlpha = 0.3f;
    float goldDriftPoints = 10000;
    float silverDriftPoints = 5000;
    float bronzeDriftPoints = 1000;
    engine::Ref<engine::GameObject> pathContainer;
    engine::Ref<engine::GameObject> spawnpointContainer;
    engine::Ref<engine::GameObject> checkpointContainer;
    engine::Ref<engine::GameObject> timeTrialStartPoint;
    engine::Ref<engine::GameObject> playerCar;
    engine::Ref<engine::GameObject> playerPointer;
    engine::Ref<engine::GameObject> opponentPointer;
    engine::Ref<engine::GameObject> racerName;
    engine::Ref<engine::GameObject> activeGhostCar;
    std::vector<engine::Ref<engine::GameObject>> opponentCars;
    std::vector<engine::Ref<engine::GameObject>> spawnpoints;
    std::vector<std::string> opponentNamesList;
    std::optional<engine::TextAsset> opponentNames;
    std::optional<engine::StringReader> nameReader;
    std::string playerName = "You";
    // The ghost's own look when useGhostMaterial is set. Otherwise the car's materials are
    // copied and made see-through (the engine's transparent diffuse, opacity ghostAlpha).
    std::shared_ptr<engine::Material> ghostMaterial;
    bool startCountdown = false;
    bool continueAfterFinish = true;
    bool showRacerNames = true;
    bool showRacerPointers = true;
    bool showRaceInfoMessages = true;
    bool forceWrongwayRespawn = false;
    bool raceStarted = false;
    bool raceCompleted = false;
    bool loadRacePreferences = false;
    bool allowDuplicateRacers = false;
    bool assignAiRacerNames = true;
    bool assignPlayerName = true;
    bool enableGhostVehicle = true;
    bool useGhostMaterial = false;
    bool enableReplay = true;
    bool autoStartReplay = false;
    bool showStartingGrid = false;
    bool timeTrialAutoDrive = true;
    bool timeLimit = false;
    std::vector<engine::Ref<Statistics>> eliminationList;
    engine::Ref<Statistics> _playerStatistic;

    // The preferences are loaded here, not at the first frame: the race's own set-up at its
    // first frame must already see the stored car, laps and mode.
    void Awake() override;
    void Start() override;
    void Update() override;

    // --- set-up and start -----------------------------------------------------------------
    // Applies the per-mode settings, measures the route and fills the grid. False (with one
    // error line) when the race cannot be set up: no route of at least 2 nodes.
    bool ConfigureRace();
    void ApplyModeSettings();
    // False when the route has fewer than 2 nodes.
    bool ConfigureNodes();
    void SpawnRacers();
    void SetRacerPreferences();
    void LoadRacerNames();
    static std::string ReplaceString(std::string stringValue, const std::string& toRemove);
    static int SetValue(int val, int otherVal);
    engine::Routine Countdown(float delay);
    void StartCountdown(float delay);
    void StartRace();
    void ResetPlayer();
    void RunEliminationTimer(float dt);

    // --- during and after the race --------------------------------------------------------
    void SwitchRaceState(RaceState state);
    void PauseRace();
    void RespawnRacer(engine::GameObject* racer, engine::GameObject* node, float ignoreCollisionTime);
    void EndRace(int rank);
    bool CalculateGameResults(int pos);
    engine::Routine EndRaceRoutine();
    void KnockoutRacer(Statistics* racer);
    Statistics* GetLastPlace() const;
    void AllOpponentsEliminated();
    static void ChangeLayer(engine::GameObject& racer, std::string_view layerName);
    void CreateGhostVehicle(engine::GameObject& racer);
    void ChangeMaterial(engine::GameObject& racer);
    void DisableRacerInput(engine::GameObject& racer);
    static std::string FormatTime(float time);
    static void FormatTime(float time, std::string& out);
    void AutoStartReplay();

    // Every racer in the scene, in creation order.
    static std::vector<Statistics*> Racers();

private:
    engine::Routine RespawnSequence(engine::Ref<engine::GameObject> racer, float ignoreCollisionTime);
    // A marker copied from `templ` whose RacerPointer follows `racer`.
    void CreatePointer(const engine::GameObject& templ, engine::GameObject& racer);
    // The name the next AI racer gets once the names list has run dry.
    std::string FallbackRacerName();
    int fallbackNames_ = 0;
};

} // namespace Tolvex
