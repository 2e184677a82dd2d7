#pragma once
// Named physics layers and the matrix of which layers collide. Layer names are project
// settings shared by every scene of a run. "IgnoreCollision" collides with nothing (a racer
// that has just been respawned or knocked out passes through the others), yet ray casts still
// see it: rays filter by a layer mask only, never by the matrix.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int Count = 32;
    static constexpr int Default = 0;
    static constexpr int IgnoreCollision = 1;
    static constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;

    // -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer or an index outside 0..31.
    static std::string LayerToName(int layer);
    // Names a free layer (project set-up). False, with a log line, for an index outside
    // 0..31, a name another layer has, or a renaming of "Default" or "IgnoreCollision".
    static bool SetLayerName(int layer, std::string name);

    static bool Collides(int a, int b);
    // Symmetric. Requests involving "IgnoreCollision" are refused: it never collides.
    static void SetCollision(int a, int b, bool collide);
    // The layers that `layer` collides with, one bit per layer.
    static std::uint32_t CollisionMask(int layer);

    // Back to the two built-in names and an all-colliding matrix (tests, new runs).
    static void ResetToDefaults();
};

// A set of layers as bits, for ray casts and the wheels' ground test.
struct LayerMask {
    std::uint32_t value = Layers::AllLayers;

    // Unknown names are skipped (each with a log line).
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    static constexpr LayerMask Everything() { return LayerMask{Layers::AllLayers}; }
    bool Contains(int layer) const {
        return layer >= 0 && layer < Layers::Count && (value >> layer) & 1u;
    }
};

} // namespace engine
