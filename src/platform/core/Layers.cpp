/*
 * Holds the names of the 32 layers and which pairs of them collide. Both live in one table shared
 * by all callers, with one row of bits per layer in which bit b says whether it collides with
 * layer b. Changes are made to both rows of a pair, so the answer does not depend on the order of
 * the two layers. Queries with an index out of range get a harmless answer, while setters log an
 * error and change nothing.
 */
#include "platform/core/Layers.h"

#include <array>

#include "platform/core/Log.h"

namespace engine {

namespace {

struct LayerTable {
    std::array<std::string, Layers::Count> names;
    std::array<std::uint32_t, Layers::Count> matrix{};

    LayerTable() { Reset(); }
    void Reset() {
        names.fill("");
        names[Layers::Default] = "Default";
        names[Layers::IgnoreCollision] = "IgnoreCollision";
        // Clears the IgnoreCollision bit in every row; the next line clears its own row, so the
        // pair agrees from either side.
        matrix.fill(Layers::AllLayers & ~(1u << Layers::IgnoreCollision));
        matrix[Layers::IgnoreCollision] = 0;
    }
};

// Built on first call, so it is ready even for code that runs during static initialisation.
LayerTable& Table() {
    static LayerTable table;
    return table;
}

bool InRange(int layer) { return layer >= 0 && layer < Layers::Count; }

} // namespace

int Layers::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    const auto& names = Table().names;
    for (int i = 0; i < Count; ++i)
        if (names[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) { return InRange(layer) ? Table().names[layer] : std::string(); }

bool Layers::SetLayerName(int layer, std::string name) {
    if (!InRange(layer)) {
        Log::Error("Layer index " + std::to_string(layer) + " is outside 0..31");
        return false;
    }
    if (layer == Default || layer == IgnoreCollision) {
        Log::Error("Layer " + std::to_string(layer) + " is built in and keeps its name");
        return false;
    }
    // Giving a layer the name it already has is allowed. An empty name finds no layer, so it
    // passes and leaves the layer unnamed.
    const int existing = NameToLayer(name);
    if (existing >= 0 && existing != layer) {
        Log::Error("Layer name \"" + name + "\" is already layer " + std::to_string(existing));
        return false;
    }
    Table().names[layer] = std::move(name);
    return true;
}

bool Layers::Collides(int a, int b) {
    if (!InRange(a) || !InRange(b)) return false;
    // With row 1010 in binary, b = 3 shifts down to 1 and collides; b = 2 leaves 10, whose lowest
    // bit is 0.
    return (Table().matrix[a] >> b) & 1u;
}

void Layers::SetCollision(int a, int b, bool collide) {
    if (!InRange(a) || !InRange(b)) {
        Log::Error("Layer collision between " + std::to_string(a) + " and " + std::to_string(b) +
                   ": index outside 0..31");
        return;
    }
    if (a == IgnoreCollision || b == IgnoreCollision) {
        // A request not to collide is already met, so it passes without a warning.
        if (collide) Log::Warning("The IgnoreCollision layer collides with nothing; request ignored");
        return;
    }
    auto& m = Table().matrix;
    if (collide) {
        // Both rows change together to keep the table symmetric; with a equal to b the same bit is
        // simply set twice.
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
}

std::uint32_t Layers::CollisionMask(int layer) { return InRange(layer) ? Table().matrix[layer] : 0u; }

// Drops custom names and collision choices alike.
void Layers::ResetToDefaults() { Table().Reset(); }

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask{0};
    for (std::string_view n : names) {
        const int layer = Layers::NameToLayer(n);
        if (layer < 0) {
            Log::Warning("Layer mask: no layer is named \"" + std::string(n) + "\"");
            // An unknown name is left out and the rest still count.
            continue;
        }
        // Layers 2 and 5 give 4 + 32 = 36. The mask stores positions, so renaming a layer later
        // does not alter it.
        mask.value |= 1u << layer;
    }
    return mask;
}

} // namespace engine
