/*
 * Picks the height data for the collision surface and condenses its identity, version and size
 * into a key.
 */
#include "platform/physics/TerrainCollider.h"

#include <cstring>

#include "platform/physics/Terrain.h"

namespace engine {

std::shared_ptr<TerrainData> TerrainCollider::data() const {
    if (terrainData) return terrainData;
    if (const Terrain* t = GetComponent<Terrain>()) return t->terrainData;
    return nullptr;
}

Collider::ShapeKey TerrainCollider::Key() const {
    ShapeKey key{};
    const std::shared_ptr<TerrainData> d = data();
    const TerrainData* p = d.get();
    std::memcpy(key.data(), &p, sizeof(p));
    if (p) {
        const std::uint32_t v = p->version();
        std::memcpy(&key[2], &v, sizeof(v));
        // Assigning the public size field leaves the version unchanged, so the key carries the
        // size separately to show a rescaled terrain.
        key[3] = p->size.x;
        key[4] = p->size.y;
        key[5] = p->size.z;
    }
    return key;
}

} // namespace engine
