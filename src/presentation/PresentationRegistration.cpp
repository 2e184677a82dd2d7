/*
 * Lists the cameras, markers and HUD types of the presentation layer in the engine's registry,
 * tying each field name to its member. RegisterPresentationTypes is the one entry point: it
 * registers the UI widgets, then the cameras and markers, then the HUD's record groups and last
 * the RaceUI component that holds them. What a type works out while running is mostly left out, so
 * a new member has to be added here only when the scene is to supply it.
 */
#include "presentation/PresentationRegistration.h"

#include "platform/core/Layers.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiRegistration.h"
#include "presentation/CameraManager.h"
#include "presentation/ChildCameraPosition.h"
#include "presentation/CinematicCamera.h"
#include "presentation/MinimapFollowTarget.h"
#include "presentation/OrbitAroundCamera.h"
#include "presentation/PlayerCamera.h"
#include "presentation/RaceUI.h"
#include "presentation/RacerName.h"
#include "presentation/RacerPointer.h"
#include "presentation/TextAlpha.h"
#include "presentation/WaypointArrow.h"

namespace {

// The number and the name given to it in RegisterMarkerTypes belong together; change the layer
// here and the name follows.
constexpr int kMinimapLayer = 8;

// The views' running state (current angles, distances, look requests, mounts found) is not
// scene data: a copied camera starts afresh.
void RegisterCameraTypes() {
    using engine::Registry;
    using namespace Tolvex;

    // The names stand in the order of the enum's values, Chase 0, Fixed 1 and FirstPerson 2, so a
    // mode added or moved in the enum needs the same change here.
    engine::EnumNames::Declare(typeid(PlayerCamera::CameraMode), {"Chase", "Fixed", "FirstPerson"});
    // PlayerCamera reaches this manager through CameraManager::instance when a replay cycles past
    // the last mount, so no field here points back from the camera to the manager.
    Registry::Get()
        .Component<CameraManager>("Tolvex.CameraManager")
        .Field("startingGridCamera", &CameraManager::startingGridCamera)
        .Field("playerCamera", &CameraManager::playerCamera)
        .Field("cinematicCamera", &CameraManager::cinematicCamera)
        .Field("minimapCamera", &CameraManager::minimapCamera);
    // The body, the player control and the list of mounts are not fields: PlayerCamera::Start
    // takes them from a target the scene has set, and Update does so for one found later. The zoom
    // distance also starts at 0 and eases out to the wanted one.
    Registry::Get()
        .Component<PlayerCamera>("Tolvex.PlayerCamera")
        .Field("cameraMode", &PlayerCamera::cameraMode)
        .Field("target", &PlayerCamera::target)
        .Field("distance", &PlayerCamera::distance)
        .Field("height", &PlayerCamera::height)
        .Field("lookAtHeight", &PlayerCamera::lookAtHeight)
        .Field("heightDamping", &PlayerCamera::heightDamping)
        .Field("rotationDamping", &PlayerCamera::rotationDamping)
        .Field("distanceZoomSpeed", &PlayerCamera::distanceZoomSpeed)
        .Field("distanceMultiplier", &PlayerCamera::distanceMultiplier)
        .Field("distanceBasedOnVelocity", &PlayerCamera::distanceBasedOnVelocity)
        .Field("xSpeed", &PlayerCamera::xSpeed)
        .Field("ySpeed", &PlayerCamera::ySpeed)
        .Field("yMinLimit", &PlayerCamera::yMinLimit)
        .Field("yMaxLimit", &PlayerCamera::yMaxLimit)
        .Field("xMinLimit", &PlayerCamera::xMinLimit)
        .Field("xMaxLimit", &PlayerCamera::xMaxLimit)
        .Field("allowOrbit", &PlayerCamera::allowOrbit)
        .Field("autoSnapRotation", &PlayerCamera::autoSnapRotation);
    // The mode is the mount's only setting. PlayerCamera compares it with FirstPerson alone, so a
    // mount set to Chase behaves as a Fixed one.
    Registry::Get().Component<ChildCameraPosition>("Tolvex.ChildCameraPosition").Field("mode", &ChildCameraPosition::mode);
    // Only the parent of the spots is registered. Start fills cameraPositions from its hierarchy,
    // and LateUpdate chooses closestPosition anew each frame.
    Registry::Get()
        .Component<CinematicCamera>("Tolvex.CinematicCamera")
        .Field("target", &CinematicCamera::target)
        .Field("CameraPositionsParent", &CinematicCamera::CameraPositionsParent);
    // Here the running angle x is a field, unlike the angles of the player camera, so a scene can
    // choose where the turn begins and a copy goes on from the same angle.
    Registry::Get()
        .Component<OrbitAroundCamera>("Tolvex.OrbitAroundCamera")
        .Field("target", &OrbitAroundCamera::target)
        .Field("distance", &OrbitAroundCamera::distance)
        .Field("height", &OrbitAroundCamera::height)
        .Field("rotateSpeed", &OrbitAroundCamera::rotateSpeed)
        .Field("x", &OrbitAroundCamera::x);
    // Both follow switches are off by default, so a scene that sets neither gets a minimap camera
    // that stays where it was placed.
    Registry::Get()
        .Component<MinimapFollowTarget>("Tolvex.MinimapFollowTarget")
        .Field("target", &MinimapFollowTarget::target)
        .Field("height", &MinimapFollowTarget::height)
        .Field("followPosition", &MinimapFollowTarget::followPosition)
        .Field("followRotation", &MinimapFollowTarget::followRotation);
}

// Marker state found at set-up (the tag's player and statistics, the pointer's fixed height,
// the arrow's racer and object) is left out: a copied marker finds its own.
void RegisterMarkerTypes() {
    using engine::Registry;
    using namespace Tolvex;

    // Racer pointers live on their own layer: the minimap camera draws it, the main views skip it.
    engine::Layers::SetLayerName(kMinimapLayer, "Minimap");
    engine::EnumNames::Declare(typeid(RacerName::DisplayMode), {"OnlyRankAhead", "AlwaysDisplay"});
    Registry::Get()
        .Component<RacerName>("Tolvex.RacerName")
        .Field("displayMode", &RacerName::displayMode)
        .Field("target", &RacerName::target)
        .Field("racerPosition", &RacerName::racerPosition)
        .Field("racerName", &RacerName::racerName)
        .Field("racerDistance", &RacerName::racerDistance)
        .Field("positionOffset", &RacerName::positionOffset)
        .Field("visibleDistance", &RacerName::visibleDistance);
    // The pointer's height can be set by the scene; the fixed height it works out at set-up is the
    // part left out.
    Registry::Get()
        .Component<RacerPointer>("Tolvex.RacerPointer")
        .Field("target", &RacerPointer::target)
        .Field("height", &RacerPointer::height);
    Registry::Get()
        .Component<WaypointArrow>("Tolvex.WaypointArrow")
        .Field("rotateSpeed", &WaypointArrow::rotateSpeed)
        .Field("show", &WaypointArrow::show);
    Registry::Get()
        .Component<TextAlpha>("Tolvex.TextAlpha")
        .Field("fadeSpeed", &TextAlpha::fadeSpeed)
        .Field("text", &TextAlpha::text);
}

} // namespace

void RegisterPresentationTypes() {
    using engine::Registry;
    using namespace Tolvex;

    // The HUD groups below hold references to the text and image widgets, so the widget types are
    // registered ahead of them.
    engine::ui::RegisterUiTypes();
    RegisterCameraTypes();
    RegisterMarkerTypes();
    // This row type comes before its users: RacingUI holds a list of it for the standings, and
    // RaceUI holds lists for the starting grid and the results.
    Registry::Get()
        .Record<RacerInfoUI>("Tolvex.RacerInfoUI")
        .Field("position", &RacerInfoUI::position)
        .Field("name", &RacerInfoUI::name)
        .Field("vehicleName", &RacerInfoUI::vehicleName)
        .Field("bestLapTime", &RacerInfoUI::bestLapTime)
        .Field("totalTime", &RacerInfoUI::totalTime);
    // These are the widgets RaceUI writes during the race. The two colours are settings too: they
    // tell the player's standings row from the others.
    Registry::Get()
        .Record<RacingUI>("Tolvex.RacingUI")
        .Field("rank", &RacingUI::rank)
        .Field("lap", &RacingUI::lap)
        .Field("currentLapTime", &RacingUI::currentLapTime)
        .Field("previousLapTime", &RacingUI::previousLapTime)
        .Field("bestLapTime", &RacingUI::bestLapTime)
        .Field("totalTime", &RacingUI::totalTime)
        .Field("countdown", &RacingUI::countdown)
        .Field("raceInfo", &RacingUI::raceInfo)
        .Field("finishedText", &RacingUI::finishedText)
        .Field("inRaceStandings", &RacingUI::inRaceStandings)
        .Field("playerColor", &RacingUI::playerColor)
        .Field("normalColor", &RacingUI::normalColor)
        .Field("wrongwayText", &RacingUI::wrongwayText)
        .Field("wrongwayImage", &RacingUI::wrongwayImage);
    // needleRotation is left out because RaceUI::VehicleGUI works it out again from the speed on
    // each pass. The two 3D texts may stay unset, as VehicleGUI then looks for them by object
    // name.
    Registry::Get()
        .Record<VehicleUI>("Tolvex.VehicleUI")
        .Field("currentSpeed", &VehicleUI::currentSpeed)
        .Field("currentGear", &VehicleUI::currentGear)
        .Field("nitroBar", &VehicleUI::nitroBar)
        .Field("speedText3D", &VehicleUI::speedText3D)
        .Field("gearText3D", &VehicleUI::gearText3D)
        .Field("speedUnit", &VehicleUI::speedUnit)
        .Field("needle", &VehicleUI::needle)
        .Field("minNeedleAngle", &VehicleUI::minNeedleAngle)
        .Field("maxNeedleAngle", &VehicleUI::maxNeedleAngle)
        .Field("rotationMultiplier", &VehicleUI::rotationMultiplier);
    // The first four are texts and the last three are the trophy images, of which
    // RaceUI::ShowDriftResults shows one at most, by the player's rank.
    Registry::Get()
        .Record<DriftResults>("Tolvex.DriftResults")
        .Field("totalPoints", &DriftResults::totalPoints)
        .Field("driftRaceTime", &DriftResults::driftRaceTime)
        .Field("bestDrift", &DriftResults::bestDrift)
        .Field("longestDrift", &DriftResults::longestDrift)
        .Field("gold", &DriftResults::gold)
        .Field("silver", &DriftResults::silver)
        .Field("bronze", &DriftResults::bronze);
    // The registered name differs from the C++ one: HudRewards is known to the registry as a part
    // of RaceUI, so renaming the struct must leave this string alone.
    Registry::Get()
        .Record<HudRewards>("Tolvex.RaceUI.Rewards")
        .Field("rewardCurrency", &HudRewards::rewardCurrency)
        .Field("rewardVehicle", &HudRewards::rewardVehicle)
        .Field("rewardTrack", &HudRewards::rewardTrack);
    // The fields are the panels, tables and settings of the HUD. The player, the drift controller,
    // the waiting messages and the cached racer records are left out, since RaceUI finds or fills
    // them while it runs. The three actions at the end expose methods without parameters by name,
    // next to the data.
    Registry::Get()
        .Component<RaceUI>("Tolvex.RaceUI")
        .Field("startingGridPanel", &RaceUI::startingGridPanel)
        .Field("startingGrid", &RaceUI::startingGrid)
        .Field("racePanel", &RaceUI::racePanel)
        .Field("pausePanel", &RaceUI::pausePanel)
        .Field("racingUI", &RaceUI::racingUI)
        .Field("vehicleUI", &RaceUI::vehicleUI)
        .Field("failRacePanel", &RaceUI::failRacePanel)
        .Field("failTitle", &RaceUI::failTitle)
        .Field("failReason", &RaceUI::failReason)
        .Field("raceCompletePanel", &RaceUI::raceCompletePanel)
        .Field("raceResultsPanel", &RaceUI::raceResultsPanel)
        .Field("driftResultsPanel", &RaceUI::driftResultsPanel)
        .Field("raceResults", &RaceUI::raceResults)
        .Field("driftResults", &RaceUI::driftResults)
        .Field("rewardTexts", &RaceUI::rewardTexts)
        .Field("replayPanel", &RaceUI::replayPanel)
        .Field("progressBar", &RaceUI::progressBar)
        .Field("screenFade", &RaceUI::screenFade)
        .Field("fadeSpeed", &RaceUI::fadeSpeed)
        .Field("fadeOnStart", &RaceUI::fadeOnStart)
        .Field("fadeOnExit", &RaceUI::fadeOnExit)
        .Field("menuScene", &RaceUI::menuScene)
        .Action("PauseResume", &RaceUI::PauseResume)
        .Action("Restart", &RaceUI::Restart)
        .Action("Exit", &RaceUI::Exit);
}
