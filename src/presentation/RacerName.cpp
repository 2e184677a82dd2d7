/*
 * Hangs a name tag on an opponent's car and decides per frame whether to show it. Initialize must
 * run first, since it finds the player and the target's Statistics that Update, Display and the
 * rank test depend on. Visibility is switched on the tag's children, so its own object stays
 * active.
 */
#include "presentation/RacerName.h"

#include <cmath>
#include <string>

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"

namespace Tolvex {

void RacerName::Initialize() {
    if (!target) return;
    engine::Transform& self = transform();
    const engine::Transform& car = target->transform();
    self.SetPosition(car.localPosition() + positionOffset);
    // Only yaw is taken from the car, so the tag keeps its own pitch and roll.
    engine::Vector3 euler = self.eulerAngles();
    euler.y = engine::Quat::Yaw(car.rotation());
    self.SetEulerAngles(euler);
    self.SetParent(&target->transform());
    target_stats = target->GetComponent<Statistics>();
    if (engine::World* world = gameObject().world()) player = world->FindWithTag("Player");
}

float RacerName::GetDistanceFromPlayer() const {
    if (!player) return 0;
    return engine::Vec::Distance(transform().position(), player->transform().position());
}

bool RacerName::IsPlayerAhead() const {
    if (!player || !target) return false;
    // In the player's local space, negative z means the target is behind.
    return player->transform().InverseTransformPoint(target->transform().position()).z < 0;
}

void RacerName::Display() {
    if (racerPosition && target_stats) racerPosition->text = std::to_string(target_stats->rank);
    if (racerName && target_stats) racerName->text = target_stats->racerDetails.racerName;
    // Truncated, not rounded: 12.9 shows as "12M".
    if (racerDistance) racerDistance->text = std::to_string(static_cast<long>(std::trunc(GetDistanceFromPlayer()))) + "M";
}

bool RacerName::IsRankAhead() const {
    const Statistics* own = player ? player->GetComponent<Statistics>() : nullptr;
    // Rank 1 leads, so a player ranked 4 matches just the target ranked 3.
    return own && target_stats && own->rank == target_stats->rank + 1;
}

void RacerName::ShowChildren(bool show) {
    const auto& children = gameObject().children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        engine::GameObject& child = *children[i];
        if (child.activeSelf() != show) child.SetActive(show);
    }
}

void RacerName::Update() {
    if (!player || !target) return;
    // A name tag only shows: a world nobody draws leaves the tags as they are.
    if (const engine::World* world = gameObject().world(); world && !world->drawn()) {
        RestWhileUndrawn();
        return;
    }
    bool near = GetDistanceFromPlayer() <= visibleDistance && !IsPlayerAhead();
    if (displayMode == DisplayMode::OnlyRankAhead) near = near && IsRankAhead();
    // Texts are refreshed before the children are shown, so a reappearing tag has current values.
    if (near) Display();
    const RaceManager* race = RaceManager::instance.get();
    ShowChildren(near && race && race->_raceState == RaceState::Racing);
}

} // namespace Tolvex
