#pragma once
// The name tag over an opponent's car: its race position, name and distance, shown while the
// opponent is close in front of the player during the race.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/render/TextMesh.h"

namespace Tolvex {

class Statistics;

class RacerName : public engine::Component {
public:
    enum class DisplayMode { OnlyRankAhead = 0, AlwaysDisplay = 1 };

    DisplayMode displayMode = DisplayMode::OnlyRankAhead;
    engine::Ref<engine::GameObject> target;
    engine::Ref<Statistics> target_stats;
    engine::Ref<engine::TextMesh> racerPosition;
    engine::Ref<engine::TextMesh> racerName;
    engine::Ref<engine::TextMesh> racerDistance;
    engine::Vector3 positionOffset{0, 1.5f, 0.5f};
    float visibleDistance = 30;
    engine::Ref<engine::GameObject> player;

    // Puts the tag over `target` and hangs it there; `target` must be set first.
    void Initialize();
    void Update() override;

    float GetDistanceFromPlayer() const;
    // True when the opponent lies behind the player (the player has passed it).
    bool IsPlayerAhead() const;
    void Display();

private:
    void ShowChildren(bool show);
    bool IsRankAhead() const;
};

} // namespace Tolvex
