#pragma once
// The per-level requirement table of a race scene, indexed by "CurrentLevel".
#include <vector>

#include "career/Rewards.h"
#include "platform/core/Component.h"

namespace Managers {

class RaceManager : public engine::Component {
public:
    static inline engine::Ref<RaceManager> instance;

    std::vector<Rewards> rewards;

    void Awake() override;
};

} // namespace Managers
