#include "platform/physics/MeshClearance.h"

#include <algorithm>

#include "platform/physics/MeshBvh.h"

namespace engine {

namespace {

// Gathers the room while the mesh hands over the triangles whose tree boxes meet it. A
// triangle counts by its own box, as Bullet's triangle test does: one box that touches the
// wanted box blocks; any other is cut out along the side where it is apart from the wanted
// box, the side that keeps the most room.
struct RoomFinder final : btTriangleCallback {
    btVector3 lo, hi;         // the wanted box
    btVector3 roomLo, roomHi; // the room so far
    bool blocked = false;

    void processTriangle(btVector3* triangle, int, int) override {
        if (blocked) return;
        btVector3 tlo = triangle[0], thi = triangle[0];
        tlo.setMin(triangle[1]);
        tlo.setMin(triangle[2]);
        thi.setMax(triangle[1]);
        thi.setMax(triangle[2]);
        int axis = -1;
        bool below = false;
        btScalar bestVolume = -1;
        for (int k = 0; k < 3; ++k) {
            // Already outside the room along this axis: nothing to cut.
            if (tlo[k] >= roomHi[k] || thi[k] <= roomLo[k]) return;
        }
        for (int k = 0; k < 3; ++k) {
            for (const bool under : {true, false}) {
                btScalar from = roomLo[k], to = roomHi[k];
                if (under) {
                    if (!(thi[k] < lo[k])) continue;
                    from = thi[k];
                } else {
                    if (!(tlo[k] > hi[k])) continue;
                    to = tlo[k];
                }
                btScalar volume = to - from;
                for (int j = 0; j < 3; ++j)
                    if (j != k) volume *= roomHi[j] - roomLo[j];
                if (volume > bestVolume) {
                    bestVolume = volume;
                    axis = k;
                    below = under;
                }
            }
        }
        if (axis < 0) {
            blocked = true;
            return;
        }
        if (below) roomLo[axis] = thi[axis];
        else roomHi[axis] = tlo[axis];
    }
};

bool Inside(const btVector3& lo, const btVector3& hi, const MeshClearance& room) {
    return lo.x() > room.lo.x() && lo.y() > room.lo.y() && lo.z() > room.lo.z() && hi.x() < room.hi.x() &&
           hi.y() < room.hi.y() && hi.z() < room.hi.z();
}

} // namespace

MeshClearance& MeshClearances::For(const btCollisionObject* mesh, int child) {
    for (MeshClearance& r : rooms_)
        if (r.mesh == mesh && r.child == child) return r;
    MeshClearance& r = rooms_.emplace_back();
    r.mesh = mesh;
    r.child = child;
    return r;
}

bool ClearOfMesh(const btConcaveShape& mesh, const btVector3& lo, const btVector3& hi, const btVector3& reach,
                 const btVector3& ahead, MeshClearance& room) {
    if (Inside(lo, hi, room)) return true;
    room.lo = btVector3(1, 1, 1);
    room.hi = btVector3(0, 0, 0);
    MeshClearance bounds;
    mesh.getAabb(btTransform::getIdentity(), bounds.lo, bounds.hi);
    if (!Inside(lo, hi, bounds)) return false;
    RoomFinder finder;
    finder.lo = lo;
    finder.hi = hi;
    finder.roomLo = lo - reach;
    finder.roomHi = hi + reach;
    finder.roomLo.setMin(lo - reach + ahead);
    finder.roomHi.setMax(hi + reach + ahead);
    finder.roomLo.setMax(bounds.lo);
    finder.roomHi.setMin(bounds.hi);
    if (const auto* tree = dynamic_cast<const MeshTreeShape*>(&mesh))
        tree->ForTrianglesNear(finder.roomLo, finder.roomHi, [&finder](btVector3* corners, int index) {
            finder.processTriangle(corners, 0, index);
            return !finder.blocked;
        });
    else
        mesh.processAllTriangles(&finder, finder.roomLo, finder.roomHi);
    if (finder.blocked) return false;
    room.lo = finder.roomLo;
    room.hi = finder.roomHi;
    return true;
}

} // namespace engine
