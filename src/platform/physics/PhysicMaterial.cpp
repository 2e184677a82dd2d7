/*
 * Keeps one table of named surface materials and works out the value two touching surfaces share.
 * Define corrects the numbers before storing, so lookups and the combine functions use them
 * unchecked. Lookups walk the table by name and fall back to a default held outside it.
 */
#include "platform/physics/PhysicMaterial.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/core/Log.h"

namespace engine {

namespace {

// A deque keeps references stable while materials are added.
std::deque<PhysicMaterial>& Table() {
    static std::deque<PhysicMaterial> table;
    return table;
}

const PhysicMaterial& DefaultMaterial() {
    static const PhysicMaterial def{};
    return def;
}

// Average also serves as the fallback for a mode outside the enum.
float CombineValues(PhysicMaterialCombine mode, float a, float b) {
    switch (mode) {
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
    case PhysicMaterialCombine::Average: break;
    }
    return 0.5f * (a + b);
}

// Precedence is the enum's declaration order, so reordering the enumerators changes the results.
// Minimum against Maximum with 0.2 and 0.9 picks Maximum and gives 0.9.
PhysicMaterialCombine Stronger(PhysicMaterialCombine a, PhysicMaterialCombine b) {
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

float CheckedRange(const std::string& material, const char* field, float v, float lo, float hi) {
    // NaN fails both comparisons, hence its own test; it becomes the lower bound, while infinity
    // clamps to the nearer one.
    if (std::isnan(v) || v < lo || v > hi) {
        const float c = std::isnan(v) ? lo : std::clamp(v, lo, hi);
        Log::Warning("Physic material \"" + material + "\": " + field + " out of range, using " + std::to_string(c));
        return c;
    }
    return v;
}

} // namespace

float PhysicMaterial::Combine(PhysicMaterialCombine a, PhysicMaterialCombine b, float va, float vb) {
    return CombineValues(Stronger(a, b), va, vb);
}

// Only dynamicFriction enters the result.
float PhysicMaterial::CombineFriction(const PhysicMaterial& a, const PhysicMaterial& b) {
    return CombineValues(Stronger(a.frictionCombine, b.frictionCombine), a.dynamicFriction, b.dynamicFriction);
}

float PhysicMaterial::CombineBounciness(const PhysicMaterial& a, const PhysicMaterial& b) {
    return CombineValues(Stronger(a.bounceCombine, b.bounceCombine), a.bounciness, b.bounciness);
}

bool PhysicMaterials::Define(PhysicMaterial material) {
    if (material.name.empty()) {
        Log::Error("A physic material needs a name");
        return false;
    }
    constexpr float big = 1e6f;
    material.dynamicFriction = CheckedRange(material.name, "dynamicFriction", material.dynamicFriction, 0, big);
    material.staticFriction = CheckedRange(material.name, "staticFriction", material.staticFriction, 0, big);
    material.bounciness = CheckedRange(material.name, "bounciness", material.bounciness, 0, 1);
    for (auto& m : Table())
        if (m.name == material.name) {
            // Assigning in place keeps references handed out by Find valid, and they then read the
            // new values.
            m = std::move(material);
            return true;
        }
    Table().push_back(std::move(material));
    return true;
}

const PhysicMaterial& PhysicMaterials::Find(std::string_view name) {
    for (auto& m : Table())
        if (m.name == name) return m;
    return DefaultMaterial();
}

bool PhysicMaterials::Has(std::string_view name) {
    return std::any_of(Table().begin(), Table().end(), [&](const PhysicMaterial& m) { return m.name == name; });
}

const PhysicMaterial& PhysicMaterials::Default() { return DefaultMaterial(); }

// References to table entries end here; the default material's stay valid.
void PhysicMaterials::Clear() { Table().clear(); }

} // namespace engine
