#pragma once
// A route for the package's AI cars (traffic): an ordered loop of points. Without a list of
// its own it uses its children, in hierarchy order.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {

class Transform;

class AIWaypointsContainer final : public Component {
public:
    std::vector<Ref<Transform>> waypoints;

    // The live points of the route.
    std::vector<Transform*> Points() const;
};

} // namespace engine
