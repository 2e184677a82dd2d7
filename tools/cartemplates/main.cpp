// Writes the stock car templates (assets/templates/cars/*.json) from the car package's factory,
// with the career's CarUpgradeScript and the player camera's mounts on each, so that the files
// and the code never drift apart.
// Only fields that differ from a fresh component are written.
//   cartemplates [asset folder]
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "career/CarUpgradeScript.h"
#include "career/CareerRegistration.h"
#include "platform/carpackage/CarFactory.h"
#include "platform/carpackage/CarPackageRegistration.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "presentation/ChildCameraPosition.h"
#include "presentation/PresentationRegistration.h"

using namespace engine;

namespace {

using Ordered = nlohmann::ordered_json;

// Numbers as the shortest text that reads back as the same float (1.8, not 1.7999999523).
Ordered Tidy(const Json& v) {
    if (v.is_number_float()) {
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(v.get<double>())).ptr;
        *end = 0;
        return std::strtod(text, nullptr);
    }
    if (v.is_array()) {
        Ordered a = Ordered::array();
        for (const Json& e : v) a.push_back(Tidy(e));
        return a;
    }
    if (v.is_object()) {
        Ordered o = Ordered::object();
        for (auto it = v.begin(); it != v.end(); ++it) o[it.key()] = Tidy(it.value());
        return o;
    }
    return Ordered::parse(v.dump());
}

Ordered Vec3(Vector3 v) { return Tidy(Json::array({v.x, v.y, v.z})); }

Ordered WriteObject(const GameObject& o) {
    Ordered out = Ordered::object();
    out["name"] = o.name;
    const Transform& t = o.transform();
    if (t.localPosition() != Vector3(0)) out["position"] = Vec3(t.localPosition());
    if (t.localEulerAngles() != Vector3(0)) out["rotation"] = Vec3(t.localEulerAngles());
    Ordered components = Ordered::array();
    for (std::size_t i = 1; i < o.components().size(); ++i) {
        const Component& c = *o.components()[i];
        const TypeInfo* info = Registry::Get().Find(typeid(c));
        if (!info) continue;
        const std::unique_ptr<Component> fresh = info->create();
        Ordered fields = Ordered::object();
        for (const FieldInfo& f : info->fields) {
            Json value = f.write(&c);
            if (value != f.write(fresh.get())) fields[f.name] = Tidy(value);
        }
        Ordered entry = {{"type", info->name}};
        if (!fields.empty()) entry["fields"] = std::move(fields);
        components.push_back(std::move(entry));
    }
    if (!components.empty()) out["components"] = std::move(components);
    Ordered children = Ordered::array();
    for (auto& child : o.children()) children.push_back(WriteObject(*child));
    if (!children.empty()) out["children"] = std::move(children);
    return out;
}

// The views the change-camera control steps through: the front bumper, then the driver's seat
// (below the cabin's roof, where the car's own bonnet is in the picture).
void AddCameraMounts(GameObject& car, const CarSpec& carSpec) {
    using Mode = Tolvex::PlayerCamera::CameraMode;
    const auto mount = [&car](const char* name, Vector3 at, Mode mode) {
        GameObject& o = car.AddChild(std::make_unique<GameObject>(name));
        o.transform().SetLocalPosition(at);
        o.AddComponent<Tolvex::ChildCameraPosition>().mode = mode;
    };
    const Vector3 size = carSpec.bodySize;
    mount("Bumper Camera", Vector3(0, carSpec.bodyBottom + 0.35f * size.y, 0.5f * size.z + 0.05f), Mode::Fixed);
    mount("Driver Camera", Vector3(-0.2f * size.x, carSpec.bodyBottom + 0.85f * size.y, -0.05f * size.z), Mode::FirstPerson);
}

} // namespace

int main(int argc, char** argv) {
    RegisterCarPackageTypes();
    RegisterCareerTypes();
    RegisterPresentationTypes();
    const std::filesystem::path assets = argc > 1 ? argv[1] : TOLVEX_ASSETS_DIR;
    const std::filesystem::path folder = assets / "templates" / "cars";
    std::filesystem::create_directories(folder);
    for (CarKind kind : StockCarKinds()) {
        const CarSpec& carSpec = StockCar(kind);
        std::unique_ptr<GameObject> car = BuildCar(carSpec);
        car->GetComponent<CarController>()->canControl = false; // the race releases it at "GO!"
        car->AddComponent<CarUpgradeScript>().carName = carSpec.name;
        AddCameraMounts(*car, carSpec);
        std::string file = carSpec.name;
        for (char& ch : file) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const std::filesystem::path path = folder / (file + ".json");
        std::ofstream(path) << Ordered{{"template", true}, {"root", WriteObject(*car)}}.dump(2) << "\n";
        std::printf("%s\n", path.string().c_str());
    }
    return 0;
}
