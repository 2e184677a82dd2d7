#pragma once
// Builds scenes and templates from their JSON files into detached object trees. A file is
// validated and built whole before anything reaches the world: a broken file fails with one
// message naming the file, the object path and the field, and leaves the running scene alone.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"

namespace engine {

struct BuiltScene {
    std::string name;
    nlohmann::json settings = nlohmann::json::object();
    std::vector<std::unique_ptr<GameObject>> roots;
};

class SceneLoader {
public:
    // Files are looked up under `assetRoot` (scene files name templates relative to it).
    explicit SceneLoader(std::string assetRoot);

    const std::string& assetRoot() const { return assetRoot_; }
    // Maps a layer name of a scene file to its index; unknown names give -1.
    void SetLayerLookup(std::function<int(std::string_view)> lookup) { layerLookup_ = std::move(lookup); }

    // A scene file by path relative to the asset root ("scenes/Menu.json").
    std::optional<BuiltScene> LoadScene(const std::string& relativePath, std::string& error);
    // The same from text already in memory; `label` names it in messages.
    std::optional<BuiltScene> LoadSceneText(const std::string& text, const std::string& label, std::string& error);

    // A template by path relative to the asset root, loaded once and kept (detached, never
    // awake) for as long as the loader lives. Null with `error` set when it cannot be built.
    GameObject* LoadTemplate(const std::string& relativePath, std::string& error);

private:
    class Build;
    friend class Build;
    std::optional<std::string> ReadAsset(const std::string& relativePath, std::string& error) const;

    std::string assetRoot_;
    std::function<int(std::string_view)> layerLookup_;
    std::unordered_map<std::string, std::unique_ptr<GameObject>> templates_;
    std::unordered_set<std::string> templatesLoading_;
};

} // namespace engine
