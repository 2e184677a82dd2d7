#pragma once
// The race scene's heads-up display: one top-level panel per race state, the per-mode
// readouts, the racer tables, short race messages (queued, never overlapping) and the fades
// around restart and exit. Every widget is optional scene wiring; a missing one is skipped.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Mathf.h"
#include "presentation/RaceHudGroups.h"

namespace Tolvex {

class Statistics;
class DriftPointController;
class RankManager;

// Every text the HUD put up in its countdown, message and failure widgets, in order (what a
// headless run reports as seen by the player).
struct HudHistory {
    std::vector<std::string> countdown, raceInfo, failTitle, failReason;
};

class RaceUI : public engine::Component {
public:
    using Rewards = HudRewards;

    static inline engine::Ref<RaceUI> instance;

    engine::Ref<Statistics> player;
    engine::Ref<DriftPointController> _driftPointController;
    engine::Ref<engine::GameObject> startingGridPanel;
    std::vector<RacerInfoUI> startingGrid;
    engine::Ref<engine::GameObject> racePanel;
    engine::Ref<engine::GameObject> pausePanel;
    RacingUI racingUI;
    VehicleUI vehicleUI;
    engine::Ref<engine::GameObject> failRacePanel;
    engine::Ref<engine::ui::Text> failTitle;
    engine::Ref<engine::ui::Text> failReason;
    engine::Ref<engine::GameObject> raceCompletePanel;
    engine::Ref<engine::GameObject> raceResultsPanel;
    engine::Ref<engine::GameObject> driftResultsPanel;
    std::vector<RacerInfoUI> raceResults;
    DriftResults driftResults;
    Rewards rewardTexts;
    engine::Ref<engine::GameObject> replayPanel;
    engine::Ref<engine::ui::Image> progressBar;
    engine::Ref<engine::ui::Image> screenFade;
    float fadeSpeed = 0.5f;
    bool fadeOnStart = true;
    bool fadeOnExit = true;
    std::string menuScene = "Menu";
    std::vector<std::string> raceInfos;
    // The last drift message and its colour. Kept, not drawn: drift results have their own panel.
    std::string lastDriftInfo;
    engine::Color lastDriftInfoColor{1, 1, 1, 1};

    void Awake() override;
    void Start() override;
    void Update() override;

    // --- panels, messages, fades ------------------------------------------------------------
    void UpdateUI();
    void UpdateUiPanels();
    void ConfigureUiBasedOnRaceType();
    void ClearUi();
    void RefreshInRaceStandings();
    void SetCountDownText(const std::string& value);
    void SetFailRace(const std::string& title, const std::string& reason);
    void DisableRacePanelChildren();
    void ShowRaceInfo(const std::string& info, float time, engine::Color c);
    engine::Routine RaceInfo(std::string info, float time, engine::Color c);
    void CheckRaceInfoList();
    engine::Routine ScreenFadeOut(float speed);
    engine::Routine ScreenFadeIn(float speed, std::string scene);
    void PauseResume();
    void Restart();
    void Exit();
    void StartCountDown(float time);
    void SetFinishedText(const std::string& word);

    // --- readouts per mode ----------------------------------------------------------------
    void DefaultUI();
    void TimeTrialUi();
    void CheckpointRaceUi();
    void EliminationRaceUI();
    void DriftRaceUI();
    void WrongWayUi();
    void VehicleGUI();
    void ShowDriftRaceInfo(const std::string& info, engine::Color c);

    // --- tables ---------------------------------------------------------------------------
    void ShowStartingGrid();
    void ShowInRaceStandings();
    void ShowRaceResults();
    void ShowDriftResults();
    std::string GetPrevLapTime() const;
    std::string GetBestLapTime() const;
    void SetRewardText(const std::string& currency, const std::string& vehicleUnlock, const std::string& trackUnlock);

    // The scene a restart or exit asked for, once its fade is over (the scene loader takes it
    // from here; "" while none).
    const std::string& requestedScene() const { return requestedScene_; }
    const HudHistory& history() const { return history_; }

private:
    void LoadScene(const std::string& scene);
    Statistics* RacerAt(const RankManager& ranks, int k);
    std::string RacerNameCell(const Statistics& racer, float speedRecord) const;

    std::string requestedScene_;
    HudHistory history_;
    std::uint64_t searchedVersion_ = ~std::uint64_t{0};
    mutable std::string bestTimeScene_, bestTimeKey_;
    std::vector<engine::Ref<Statistics>> racerRecords_;
};

} // namespace Tolvex
