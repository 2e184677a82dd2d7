/*
 * Drives the race HUD: it finds the player's car, then each frame writes the race's state into
 * whichever widgets the scene has wired. Update picks the readouts by race type and the table by
 * race state, and both read the player's Statistics and the RankManager's order. Panels are
 * switched apart from this, in UpdateUiPanels, which has to be called again when the race state
 * changes. Messages and screen fades run as coroutines over several frames, and Restart and Exit
 * go through a fade to the scene change.
 */
#include "presentation/RaceUI.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/TextFormat.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/prefs/PlayerPrefs.h"
#include "career/ProfileKeys.h"
#include "presentation/CarReadout.h"
#include "race/DriftPointController.h"
#include "race/RaceManager.h"
#include "race/RankManager.h"
#include "race/SpeedUnit.h"
#include "race/Statistics.h"

#include "platform/scene/SceneManager.h"

namespace Tolvex {

namespace {
const engine::Color kWhite{1, 1, 1, 1};
const char* const kNoTime = "--:--:--";

// An unset widget is passed over, so the callers need no test of their own.
void SetText(const engine::Ref<engine::ui::Text>& widget, const std::string& value) {
    if (widget) widget->text = value;
}
// The pieces written over the widget's text in place: the readouts redrawn every frame then
// build no strings of their own.
void SetText(const engine::Ref<engine::ui::Text>& widget, std::initializer_list<std::string_view> parts) {
    if (!widget) return;
    std::string& text = widget->text;
    // The parts must not view this widget's own text, since it is emptied before they are copied.
    // Temporary strings such as Int(3) are fine: they live until the whole call is over.
    text.clear();
    for (std::string_view part : parts) text.append(part);
}
void SetColor(const engine::Ref<engine::ui::Text>& widget, engine::Color c) {
    if (widget) widget->color = c;
}
void SetActive(const engine::Ref<engine::GameObject>& panel, bool on) {
    if (panel) panel->SetActive(on);
}
void ShowRow(const RacerInfoUI& row, bool on) {
    if (engine::GameObject* o = row.RowObject()) o->SetActive(on);
}
std::string Int(int v) { return engine::Text::Int(v); }

} // namespace

// The racer at place k of the ranking, or null past its end or when the entry has no racer.
Statistics* RaceUI::RacerAt(const RankManager& ranks, int k) {
    // The tables pass a row number, which can be past the end when totalRacers and the ranking
    // list differ in length.
    if (k < 0 || k >= static_cast<int>(ranks.racerRanks.size())) return nullptr;
    engine::GameObject* car = ranks.racerRanks[static_cast<std::size_t>(k)].racer.get();
    if (!car) return nullptr;
    // The tables ask for every row every frame: each car's record is looked up once and kept
    // while it lives (a car's first record stays its first).
    for (const engine::Ref<Statistics>& known : racerRecords_)
        if (Statistics* stats = known.get(); stats && &stats->gameObject() == car) return stats;
    // A car without Statistics is not remembered, so it is asked again on the next call and can
    // still gain a record later.
    Statistics* stats = car->GetComponent<Statistics>();
    if (stats) {
        // Records whose car has gone are swept out whenever a new one is added, which keeps the
        // list from growing as cars come and go.
        std::erase_if(racerRecords_, [](const engine::Ref<Statistics>& r) { return !r; });
        racerRecords_.emplace_back(stats);
    }
    return stats;
}

void RaceUI::Awake() {
    instance = this;
    // This is null unless the HUD sits on the racer itself; Update then looks for the tagged
    // player.
    player = GetComponent<Statistics>();
}

void RaceUI::Start() {
    // The fade runs on over the coming frames while the set-up below goes ahead.
    if (fadeOnStart && screenFade) StartCoroutine(ScreenFadeOut(fadeSpeed));
    ClearUi();
    ConfigureUiBasedOnRaceType();
    UpdateUiPanels();
    // The grid may already be filled when the HUD starts after the race manager: the rows the
    // clearing just hid belong to racers that exist.
    if (RankManager* ranks = RankManager::instance.get(); ranks && ranks->totalRacers > 0) RefreshInRaceStandings();
}

void RaceUI::Update() {
    // The panels' texts are only for showing; the HUD history fills from the race's own calls.
    if (player && !gameObject().world()->drawn()) {
        // The rest begins only once a player is known, so an undrawn world still runs the search
        // below until it succeeds.
        RestWhileUndrawn();
        return;
    }
    if (player) {
        UpdateUI();
        VehicleGUI();
        return;
    }
    // The frame that finds the player only stores it; the readouts begin on the next one. If the
    // car is destroyed later, the reference becomes empty and the search starts again.
    if (engine::GameObject* p = gameObject().world()->FindWithTag("Player")) {
        player = p->GetComponent<Statistics>();
        if (player) _driftPointController = p->GetComponent<DriftPointController>();
    }
}

void RaceUI::UpdateUI() {
    RaceManager* race = RaceManager::instance.get();
    if (!race || !player) return;
    // The type's readouts come first and the state's table second. Types without a case of their
    // own, such as SpeedTrap, get the default texts.
    switch (race->_raceType) {
    case RaceType::TimeTrial: TimeTrialUi(); break;
    case RaceType::Checkpoints: CheckpointRaceUi(); break;
    case RaceType::Elimination: EliminationRaceUI(); break;
    case RaceType::Drift: DriftRaceUI(); break;
    default: DefaultUI(); break;
    }
    switch (race->_raceState) {
    case RaceState::StartingGrid: ShowStartingGrid(); break;
    case RaceState::Racing:
        ShowInRaceStandings();
        WrongWayUi();
        break;
    case RaceState::Complete:
        // The two results tables exclude each other: a drift race is judged by points, the others
        // by the finishing order.
        if (race->_raceType == RaceType::Drift) ShowDriftResults();
        else ShowRaceResults();
        break;
    case RaceState::Replay:
        // The replay's progress fills the bar once the replay exists.
        break;
    default: break;
    }
}

// ---- panels ------------------------------------------------------------------------------

void RaceUI::UpdateUiPanels() {
    RaceManager* race = RaceManager::instance.get();
    if (!race) return;
    // Each panel is tied to a different state, so at most one of them is switched on, and a state
    // without a panel hides them all.
    const RaceState s = race->_raceState;
    SetActive(startingGridPanel, s == RaceState::StartingGrid);
    SetActive(racePanel, s == RaceState::Racing);
    SetActive(pausePanel, s == RaceState::Paused);
    SetActive(failRacePanel, s == RaceState::KnockedOut);
    SetActive(raceCompletePanel, s == RaceState::Complete);
    SetActive(replayPanel, s == RaceState::Replay);
}

void RaceUI::ConfigureUiBasedOnRaceType() {
    RaceManager* race = RaceManager::instance.get();
    // A drift race fills its own results in ShowDriftResults, so the ordinary table is put away.
    // Without a race manager the panel stays as the scene left it.
    if (race) SetActive(raceResultsPanel, race->_raceType != RaceType::Drift);
}

void RaceUI::ClearUi() {
    for (auto& row : startingGrid) {
        SetText(row.position, "");
        SetText(row.name, "");
        SetText(row.vehicleName, "");
    }
    int k = 1;
    for (auto& row : racingUI.inRaceStandings) {
        // The place numbers 1, 2, 3 and so on are written only here. ShowInRaceStandings later
        // changes just the names and colours, because row k stands for place k + 1 throughout.
        SetText(row.position, Int(k++));
        ShowRow(row, false);
    }
    for (auto& row : raceResults) {
        SetText(row.position, "");
        SetText(row.name, "");
        SetText(row.vehicleName, "");
        SetText(row.bestLapTime, "");
        SetText(row.totalTime, "");
    }
    // This has to be emptied for messages to work: RaceInfo takes any text in the widget as a
    // message still showing, so placeholder text from the scene would keep every message waiting.
    SetText(racingUI.raceInfo, "");
    SetText(racingUI.countdown, "");
    SetText(racingUI.finishedText, "");
    SetText(rewardTexts.rewardCurrency, "");
    SetText(rewardTexts.rewardVehicle, "");
    SetText(rewardTexts.rewardTrack, "");
}

void RaceUI::RefreshInRaceStandings() {
    RankManager* ranks = RankManager::instance.get();
    // A lone racer has no standings, so the rows stay hidden as ClearUi left them.
    if (!ranks || ranks->totalRacers < 2) return;
    // With 8 rows and 5 racers, rows 0 to 4 are shown and rows 5 to 7 hidden.
    for (std::size_t k = 0; k < racingUI.inRaceStandings.size(); ++k)
        ShowRow(racingUI.inRaceStandings[k], static_cast<int>(k) < ranks->totalRacers);
}

void RaceUI::SetCountDownText(const std::string& value) {
    // The history takes only what a wired widget would have shown, so it stays empty for a HUD
    // without a countdown text.
    if (racingUI.countdown) history_.countdown.push_back(value);
    SetText(racingUI.countdown, value);
}

void RaceUI::SetFailRace(const std::string& title, const std::string& reason) {
    // Title and reason are recorded separately, each only if its own widget exists.
    if (failTitle) history_.failTitle.push_back(title);
    if (failReason) history_.failReason.push_back(reason);
    SetText(failTitle, title);
    SetText(failReason, reason);
}

void RaceUI::SetFinishedText(const std::string& word) { SetText(racingUI.finishedText, word); }

void RaceUI::DisableRacePanelChildren() {
    if (!racingUI.finishedText || !racePanel) return;
    // The finished text should sit directly under the panel: an object between the two is not
    // spared, and switching it off would hide the text with it.
    const engine::GameObject* keep = &racingUI.finishedText->gameObject();
    // The objects are gathered first and switched off afterwards. Hiding a parent during the walk
    // would make its children read as inactive, and they would then be skipped.
    std::vector<engine::GameObject*> active;
    racePanel->VisitHierarchy([&](const engine::GameObject& o) {
        if (&o != racePanel.get() && &o != keep && o.activeInHierarchy()) active.push_back(const_cast<engine::GameObject*>(&o));
        return true;
    });
    for (engine::GameObject* o : active) o->SetActive(false);
}

// ---- messages ----------------------------------------------------------------------------

void RaceUI::ShowRaceInfo(const std::string& info, float time, engine::Color c) { StartCoroutine(RaceInfo(info, time, c)); }

// The message is taken by value because the coroutine goes on after ShowRaceInfo has returned,
// when a reference to the caller's string could be dead.
engine::Routine RaceUI::RaceInfo(std::string info, float time, engine::Color c) {
    if (!racingUI.raceInfo) co_return;
    // Text in the widget means that another message is showing. The new one then waits with its
    // words only; its time and colour are dropped, and CheckRaceInfoList later shows it in white
    // for 2 seconds.
    if (!racingUI.raceInfo->text.empty()) {
        raceInfos.push_back(std::move(info));
        co_return;
    }
    racingUI.raceInfo->text = info;
    history_.raceInfo.push_back(info);
    // The message starts opaque whatever alpha the caller's colour has, as the fade below counts
    // down from 1.
    c.w = 1;
    racingUI.raceInfo->color = c;
    co_await engine::WaitForSeconds{time};
    float alpha = 1;
    while (alpha > 0) {
        // Alpha falls by 2 a second, so the fade lasts about half a second.
        alpha -= 2 * engine::Time::deltaTime();
        // The widget may have been destroyed during either wait, so it is tested again before each
        // use.
        if (!racingUI.raceInfo) co_return;
        racingUI.raceInfo->color.w = alpha;
        // The last pass does not wait, so the text is cleared in the same frame in which it
        // becomes invisible.
        if (alpha > 0) co_await engine::NextFrame{};
    }
    // The text must be cleared before the next message is started, or that message would find the
    // widget busy and go back into the list.
    racingUI.raceInfo->text.clear();
    CheckRaceInfoList();
}

void RaceUI::CheckRaceInfoList() {
    // With A on screen and B, then C waiting, C is shown before B.
    if (raceInfos.empty()) return;
    // The newest waiting message goes next.
    std::string next = std::move(raceInfos.back());
    // The entry leaves the list before it is shown, since RaceInfo may add to the same list.
    raceInfos.pop_back();
    ShowRaceInfo(next, 2, kWhite);
}

void RaceUI::ShowDriftRaceInfo(const std::string& info, engine::Color c) {
    // Drift messages do not go through the waiting list: only the latest is kept, and a new one
    // replaces it.
    lastDriftInfo = info;
    lastDriftInfoColor = c;
}

// ---- fades, pause, restart, exit -----------------------------------------------------------

engine::Routine RaceUI::ScreenFadeOut(float speed) {
    // A fade image that is already visible is left alone, so this does not restart a fade that is
    // under way.
    if (!screenFade || screenFade->color.w > 0) co_return;
    float alpha = 1;
    screenFade->color.w = alpha;
    while (alpha > 0) {
        // The speed is alpha per second, so 0.5 takes two seconds. It must be above 0, or alpha
        // never falls and the loop never ends.
        alpha -= speed * engine::Time::deltaTime();
        if (!screenFade) co_return;
        screenFade->color.w = alpha;
        co_await engine::NextFrame{};
    }
}

// The scene name is held by value, since it is needed only when the fade is over and the caller
// has long returned.
engine::Routine RaceUI::ScreenFadeIn(float speed, std::string scene) {
    if (!screenFade) co_return;
    float alpha = 0;
    screenFade->color.w = alpha;
    for (;;) {
        alpha += speed * engine::Time::deltaTime();
        if (!screenFade) co_return;
        screenFade->color.w = alpha;
        co_await engine::NextFrame{};
        // The full alpha was set before the wait above, so the screen has been covered for a frame
        // when loading begins.
        if (alpha >= 1) {
            LoadScene(scene);
            co_return;
        }
    }
}

void RaceUI::PauseResume() {
    if (RaceManager* race = RaceManager::instance.get()) race->PauseRace();
}

void RaceUI::Restart() {
    RaceManager* race = RaceManager::instance.get();
    // A paused race is resumed first: the fade counts scaled time, which a pause holds still, and
    // the scene change waits for the end of the fade.
    if (race && race->_raceState == RaceState::Paused) PauseResume();
    const std::string scene = gameObject().world()->activeSceneName();
    // The fade runs at twice fadeSpeed, so a setting of 0.5 takes one second here. ScreenFadeIn
    // ends without loading when there is no fade image, so that case loads directly.
    if (fadeOnExit && screenFade) StartCoroutine(ScreenFadeIn(2 * fadeSpeed, scene));
    else LoadScene(scene);
}

void RaceUI::Exit() {
    RaceManager* race = RaceManager::instance.get();
    if (race && race->_raceState == RaceState::Paused) PauseResume();
    // The same path as Restart, with the menu as the scene to load.
    if (fadeOnExit && screenFade) StartCoroutine(ScreenFadeIn(2 * fadeSpeed, menuScene));
    else LoadScene(menuScene);
}

void RaceUI::LoadScene(const std::string& scene) {
    // The request is noted before anything can return, so it can be read even where no scene
    // manager exists.
    requestedScene_ = scene;
    engine::SceneManager* scenes = engine::SceneManager::Get();
    if (!scenes) return;
    // A race started straight from the command line may have no menu to go back to: leaving
    // the race then leaves the game.
    if (scene == menuScene && scenes->BuildIndexOf(scene) < 0) {
        engine::Log::Info("No \"" + scene + "\" scene to go back to: leaving the game");
        if (engine::World* world = gameObject().world()) world->Quit();
        return;
    }
    // Only the menu has the way out above; any other name is handed on without looking up its
    // build index.
    scenes->LoadScene(scene);
}

void RaceUI::StartCountDown(float time) {
    if (RaceManager* race = RaceManager::instance.get()) race->StartCountdown(time);
}

// ---- readouts ------------------------------------------------------------------------------

void RaceUI::DefaultUI() {
    // The race manager and the player are used here without a test because UpdateUI has checked
    // both. The readouts for the other race types rely on the same check.
    RaceManager& race = *RaceManager::instance;
    const RankManager* ranks = RankManager::instance.get();
    const int current = ranks ? ranks->currentRacers : 0;
    // Reads as "Pos 2/6"; without a rank manager the second number is 0.
    SetText(racingUI.rank, {"Pos ", Int(player->rank), "/", Int(current)});
    // A finished racer's lap count has already run one past the last lap; "Lap 4/3" would read
    // as a lap that does not exist.
    SetText(racingUI.lap, {"Lap ", Int(std::min(player->lap, std::max(race.totalLaps, 1))), "/", Int(race.totalLaps)});
    SetText(racingUI.currentLapTime, {"Current ", player->currentLapTime});
    SetText(racingUI.totalTime, {"Total ", player->totalRaceTime});
    SetText(racingUI.previousLapTime,
            {"Last ", player->prevLapTime.empty() ? std::string_view(kNoTime) : std::string_view(player->prevLapTime)});
    // The best time comes from the saved preferences for this scene, not from the player's
    // Statistics.
    SetText(racingUI.bestLapTime, GetBestLapTime());
}

void RaceUI::TimeTrialUi() {
    DefaultUI();
    // This replaces the "Lap 2/3" form that DefaultUI has just written, as a time trial shows no
    // total.
    SetText(racingUI.lap, "Lap " + Int(player->lap));
}

void RaceUI::CheckpointRaceUi() {
    DefaultUI();
    // The total covers the whole race: 5 checkpoints over 3 laps give 15.
    const int total = static_cast<int>(player->checkpoints.size()) * RaceManager::instance->totalLaps;
    SetText(racingUI.lap, "CP " + Int(player->checkpoint) + "/" + Int(total));
    SetText(racingUI.currentLapTime, "Time : " + player->currentLapTime);
    // DefaultUI fills these two on every pass, so they have to be blanked after it each time.
    SetText(racingUI.totalTime, "");
    SetText(racingUI.previousLapTime, "");
}

void RaceUI::EliminationRaceUI() {
    DefaultUI();
    // The time left in eliminationCounter takes the place of the lap time that DefaultUI wrote.
    SetText(racingUI.currentLapTime, "Time : " + RaceManager::FormatTime(RaceManager::instance->eliminationCounter));
}

void RaceUI::DriftRaceUI() {
    DefaultUI();
    // The place is blanked after DefaultUI has written it; the lap count and the other times stay.
    SetText(racingUI.rank, "");
    SetText(racingUI.currentLapTime, "Time " + player->currentLapTime);
}

void RaceUI::WrongWayUi() {
    const bool wrong = player && player->goingWrongway;
    // The text is emptied rather than disabled, while the image is switched on and off as a
    // component.
    SetText(racingUI.wrongwayText, wrong ? "Wrong Way!" : "");
    if (racingUI.wrongwayImage) racingUI.wrongwayImage->SetEnabled(wrong);
}

void RaceUI::VehicleGUI() {
    if (!player) return;
    const CarReadout car = ReadCarController(player->gameObject());
    // With no controller found, the speed and gear texts keep their last values, but the needle
    // below drops to its lowest angle.
    if (car.found) {
        SetText(vehicleUI.currentSpeed, {engine::Text::General(car.speed), car.unit});
        SetText(vehicleUI.currentGear, Int(car.gear));
    }
    if (vehicleUI.needle) {
        // With the default settings a speed of 110 gives 110 / 220 = 0.5, times 0.85 is 0.425, and
        // the needle angle is -20 + 0.425 * 240 = 82. The lerp clamps, so from a speed of about
        // 259 the needle stays at 220.
        const float a = car.found ? car.exactSpeed / vehicleUI.maxNeedleAngle : 0.0f;
        vehicleUI.needleRotation = engine::Mathf::Lerp(vehicleUI.minNeedleAngle, vehicleUI.maxNeedleAngle, a * vehicleUI.rotationMultiplier);
    }
    // The needle only shows: a world nobody draws leaves it where it is, as the wheel models.
    if (vehicleUI.needle && gameObject().world()->drawn()) {
        engine::Transform& t = vehicleUI.needle->transform();
        const engine::Vector3 e = t.localEulerAngles();
        // Only z is driven, and with its sign turned, so a higher speed lowers the angle; the tilt
        // given by the scene stays.
        t.SetLocalEulerAngles(engine::Vector3(e.x, e.y, -vehicleUI.needleRotation));
    }
    if (car.found && car.kit && vehicleUI.nitroBar) vehicleUI.nitroBar->SetFillAmount(car.nitro);
    // The dashboard texts are optional: a scene without them is searched again only once its
    // objects have changed, not every frame.
    engine::World* world = gameObject().world();
    if ((!vehicleUI.speedText3D || !vehicleUI.gearText3D) && world->objectsVersion() != searchedVersion_) {
        searchedVersion_ = world->objectsVersion();
        // A text wired by the scene is kept, and only a missing one is looked up by its object
        // name. An object without a TextMesh leaves the reference unset.
        if (!vehicleUI.speedText3D)
            if (engine::GameObject* o = world->Find("3DSpeedText")) vehicleUI.speedText3D = o->GetComponent<engine::TextMesh>();
        if (!vehicleUI.gearText3D)
            if (engine::GameObject* o = world->Find("3DGearText")) vehicleUI.gearText3D = o->GetComponent<engine::TextMesh>();
    }
    // This return comes late on purpose of order: the needle and the search above also run for a
    // car without a controller.
    if (!car.found) return;
    // The dashboard shows the unrounded speed, the HUD text the rounded one.
    if (vehicleUI.speedText3D) vehicleUI.speedText3D->text = engine::Text::General(car.exactSpeed) + car.unit;
    if (vehicleUI.gearText3D) vehicleUI.gearText3D->text = Int(car.gear);
}

// ---- tables --------------------------------------------------------------------------------

std::string RaceUI::RacerNameCell(const Statistics& racer, float speedRecord) const {
    RaceManager* race = RaceManager::instance.get();
    if (race && race->_raceType == RaceType::SpeedTrap)
        return racer.racerDetails.racerName + " [" + engine::Text::General(speedRecord) + " " + PackageSpeedUnitName();
    return racer.racerDetails.racerName;
}

void RaceUI::ShowStartingGrid() {
    RankManager* ranks = RankManager::instance.get();
    if (startingGrid.empty() || !ranks) return;
    // The loop ends at the shorter of the field and the table, so extra racers have no row and
    // extra rows keep the blanks from ClearUi.
    for (int k = 0; k < ranks->totalRacers && k < static_cast<int>(startingGrid.size()); ++k) {
        Statistics* racer = RacerAt(*ranks, k);
        // The first place without a racer ends the pass, and the rows after it keep what they
        // showed before.
        if (!racer) break;
        const RacerInfoUI& row = startingGrid[static_cast<std::size_t>(k)];
        SetText(row.position, Int(racer->rank));
        SetText(row.name, racer->racerDetails.racerName);
        SetText(row.vehicleName, racer->racerDetails.vehicleName);
    }
}

void RaceUI::ShowInRaceStandings() {
    RankManager* ranks = RankManager::instance.get();
    auto& rows = racingUI.inRaceStandings;
    if (rows.empty() || !ranks || ranks->totalRacers < 2) return;
    // Outside a speed trap a row reads the bare name: copied straight over, without a new string.
    const RaceManager* race = RaceManager::instance.get();
    // Worked out once for the whole table, since it is the same for each row.
    const bool speedTrap = race && race->_raceType == RaceType::SpeedTrap;
    for (int k = 0; k < ranks->totalRacers && k < static_cast<int>(rows.size()); ++k) {
        Statistics* racer = RacerAt(*ranks, k);
        if (!racer) break;
        const RacerInfoUI& row = rows[static_cast<std::size_t>(k)];
        if (speedTrap) SetText(row.name, RacerNameCell(*racer, ranks->racerRanks[static_cast<std::size_t>(k)].speedRecord));
        else SetText(row.name, racer->racerDetails.racerName);
        // The player's row is known by comparing records, not names, so two racers with the same
        // name are still told apart.
        const engine::Color c = racer == player.get() ? racingUI.playerColor : racingUI.normalColor;
        SetColor(row.position, c);
        SetColor(row.name, c);
    }
}

void RaceUI::ShowRaceResults() {
    RankManager* ranks = RankManager::instance.get();
    if (raceResults.empty() || !ranks) return;
    // Rows past the field stay out of the table, as in the standings.
    for (std::size_t k = 0; k < raceResults.size(); ++k) ShowRow(raceResults[k], static_cast<int>(k) < ranks->totalRacers);
    for (int k = 0; k < ranks->totalRacers && k < static_cast<int>(raceResults.size()); ++k) {
        Statistics* racer = RacerAt(*ranks, k);
        if (!racer) break;
        const RacerInfoUI& row = raceResults[static_cast<std::size_t>(k)];
        // The number is the racer's own rank rather than the row number.
        SetText(row.position, Int(racer->rank));
        SetText(row.name, RacerNameCell(*racer, ranks->racerRanks[static_cast<std::size_t>(k)].speedRecord));
        // Being knocked out is tested first, so it wins over a finished flag. Racers still on the
        // track read "Running..." until a later pass finds them finished.
        if (racer->knockedOut) SetText(row.totalTime, "Knocked Out");
        else if (racer->finishedRace) SetText(row.totalTime, racer->totalRaceTime);
        else SetText(row.totalTime, "Running...");
        SetText(row.bestLapTime, racer->bestLapTime.empty() ? kNoTime : racer->bestLapTime);
        SetText(row.vehicleName, racer->racerDetails.vehicleName);
    }
}

void RaceUI::ShowDriftResults() {
    const DriftPointController* drift = _driftPointController.get();
    // The drift controller is picked up together with the player in Update; without it the drift
    // texts and trophies stay untouched.
    if (!drift || !player) return;
    SetText(driftResults.totalPoints, "Total Points : " + engine::Text::N0(drift->totalDriftPoints));
    SetText(driftResults.driftRaceTime, "Time : " + player->totalRaceTime);
    SetText(driftResults.bestDrift, "Best Drift : " + engine::Text::N0(drift->bestDrift) + " pts");
    SetText(driftResults.longestDrift, "Longest Drift : " + engine::Text::Fixed2(drift->longestDrift) + " s");
    const int rank = player->rank;
    if (driftResults.gold) driftResults.gold->gameObject().SetActive(rank == 1);
    if (driftResults.silver) driftResults.silver->gameObject().SetActive(rank == 2);
    // Rank 3 and every rank after it get bronze. A rank of 0 matches none of the three tests, so
    // no trophy is shown.
    if (driftResults.bronze) driftResults.bronze->gameObject().SetActive(rank > 2);
}

std::string RaceUI::GetPrevLapTime() const {
    if (player && !player->prevLapTime.empty()) return "Last " + player->prevLapTime;
    return std::string("Last ") + kNoTime;
}

std::string RaceUI::GetBestLapTime() const {
    // The key follows the scene; it is built again only when the scene's name changes.
    const std::string& scene = gameObject().world()->activeSceneName();
    // The empty key covers the first call. Afterwards the key is reused until the scene name
    // differs from the one it was built for.
    if (bestTimeKey_.empty() || scene != bestTimeScene_) {
        bestTimeScene_ = scene;
        bestTimeKey_ = Manager::keys::BestTime.Key(scene);
    }
    const std::string& key = bestTimeKey_;
    // The saved time itself is read on each call, so a new best lap appears as soon as it is
    // stored.
    if (engine::PlayerPrefs::HasKey(key)) return "Best " + engine::PlayerPrefs::GetString(key);
    return std::string("Best ") + kNoTime;
}

void RaceUI::SetRewardText(const std::string& currency, const std::string& vehicleUnlock, const std::string& trackUnlock) {
    // An empty argument leaves its text alone, so several calls can each add a reward without
    // wiping the others.
    if (!currency.empty()) SetText(rewardTexts.rewardCurrency, "You won : " + currency + " Cr");
    if (!vehicleUnlock.empty()) SetText(rewardTexts.rewardVehicle, "You Unlocked : " + vehicleUnlock);
    if (!trackUnlock.empty()) SetText(rewardTexts.rewardTrack, "You Unlocked : " + trackUnlock);
}

} // namespace Tolvex
