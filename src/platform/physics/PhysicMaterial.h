#pragma once
// Surface properties by name. Colliders name their material; the table is shared by the
// whole run (track data defines "Asphalt", "Grass" and so on at load). A name nobody defined
// reads as the default material.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

struct PhysicMaterial {
    using IsRecord = void;
    std::string name = "Default";
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    // The value two touching surfaces use: the more specific combine wins, in the order
    // Maximum, Multiply, Minimum, Average.
    static float CombineFriction(const PhysicMaterial& a, const PhysicMaterial& b);
    static float CombineBounciness(const PhysicMaterial& a, const PhysicMaterial& b);
    static float Combine(PhysicMaterialCombine a, PhysicMaterialCombine b, float va, float vb);
};

class PhysicMaterials {
public:
    // Adds or replaces by name. Values outside their range are clamped with a warning
    // (friction >= 0, bounciness 0..1); an empty name is refused.
    static bool Define(PhysicMaterial material);
    // The named material, or the default one for "" and for unknown names.
    static const PhysicMaterial& Find(std::string_view name);
    static bool Has(std::string_view name);
    static const PhysicMaterial& Default();
    static void Clear(); // back to only the default (tests)
};

} // namespace engine
