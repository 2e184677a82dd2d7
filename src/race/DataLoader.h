#pragma once
// The bridge from the menus to the race: copies the car, laps, racer count and race type the
// menus stored in the profile into the race manager's settings, before the race manager sets
// the race up.
#include <vector>

#include "platform/core/Component.h"

namespace Tolvex {

class DataLoader : public engine::Component {
public:
    // Entry i is the race version of catalogue car i.
    std::vector<engine::Ref<engine::GameObject>> playerCars;

    void LoadRacePreferences();
};

} // namespace Tolvex
