/*
 * Collects a route's points from its list, or from its children when that list is empty.
 */
#include "platform/carpackage/AIWaypointsContainer.h"

#include "platform/core/Transform.h"

namespace engine {

std::vector<Transform*> AIWaypointsContainer::Points() const {
    std::vector<Transform*> points;
    for (const Ref<Transform>& w : waypoints)
        if (w) points.push_back(w.get());
    // A list holding only dead references yields no points rather than the children.
    if (!points.empty() || !waypoints.empty()) return points;
    for (int i = 0; i < transform().childCount(); ++i) points.push_back(transform().GetChild(i));
    return points;
}

} // namespace engine
