/*
 * Routes textures by property name and keeps a table of materials by name. "_MainTex" lives in its
 * own field, while every other name, "_ReflectionTex" included, goes through the map.
 */
#include "platform/render/Material.h"

#include <unordered_map>

namespace engine {

namespace {
constexpr const char* kMainTex = "_MainTex";
constexpr const char* kReflectionTex = "_ReflectionTex";
} // namespace

bool Material::HasProperty(const std::string& property) const {
    if (property == kMainTex) return true;
    // The strength decides here, whether or not a texture has been set.
    if (property == kReflectionTex) return reflectionStrength > 0.0f;
    return textures_.count(property) > 0;
}

void Material::SetTexture(const std::string& property, std::shared_ptr<Texture> texture) {
    if (property == kMainTex) mainTexture = std::move(texture);
    else textures_[property] = std::move(texture);
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& property) const {
    if (property == kMainTex) return mainTexture;
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

std::shared_ptr<Material> Material::Named(const std::string& name) {
    static std::unordered_map<std::string, std::weak_ptr<Material>> named;
    // The table holds weak references: once the last user lets go of a material, the next request
    // for its name makes a fresh default one.
    if (auto existing = named[name].lock()) return existing;
    auto made = std::make_shared<Material>();
    made->name = name;
    named[name] = made;
    return made;
}

} // namespace engine
