/*
 * Supplies what the scene tests share: components with registered fields, a recorder of lifecycle
 * calls, and a fixture that turns JSON text into a LoadedScene. The fixture registers the types
 * before each test, writes files into its own temporary folder, and loads them with a
 * TemplateStore rooted in that same folder. A test class with its own SetUp must call the
 * fixture's, or the types may be unknown and old events remain in the log.
 */
#pragma once
// Component types the scene tests load, and a fixture with a throw-away asset folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/prefs/TempFolder.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/TemplateStore.h"

namespace scenetest {

using namespace engine;

enum class Mood { Calm, Angry, Sleepy };

struct Part : Component {
    int id = 0;
};

struct Wheel {
    using IsRecord = void;
    float radius = 0.3f;
    Ref<GameObject> hub;
};

// Has one field for each kind of value a scene file can hold in these tests. The defaults differ
// from the values the field test writes, so a field that was skipped shows up.
struct Sample : Component {
    int count = 0;
    float speed = 0.0f;
    bool flag = false;
    std::string label;
    Mood mood = Mood::Calm;
    Vector4 colour{1, 1, 1, 1};
    Vector3 offset{0, 0, 0};
    std::vector<int> numbers;
    Ref<GameObject> target;
    Ref<Part> part;
    std::vector<Ref<GameObject>> nodes;
    Wheel wheel;
    Ref<GameObject> prefab;
    TextAsset names;
};

// Writes every lifecycle call it gets to `events` as "label.Moment".
struct Recorder : Component {
    // Shared by all recorders, which gives one order across objects. It outlives a test, so SetUp
    // empties it.
    static inline std::vector<std::string> events;
    std::string label;
    void Awake() override { events.push_back(label + ".Awake"); }
    void OnEnable() override { events.push_back(label + ".OnEnable"); }
    void Start() override { events.push_back(label + ".Start"); }
    void LateUpdate() override { events.push_back(label + ".LateUpdate"); }
    void OnDisable() override { events.push_back(label + ".OnDisable"); }
    void OnDestroy() override { events.push_back(label + ".OnDestroy"); }
};

inline void RegisterTypes() {
    // The names must follow the order of the enumerators: "Sleepy" is third in both lists and so
    // reads as Mood::Sleepy.
    EnumNames::Declare(typeid(Mood), {"Calm", "Angry", "Sleepy"});
    Registry& r = Registry::Get();
    r.Component<Part>("Test.Part").Field("id", &Part::id);
    r.Record<Wheel>("Test.Wheel").Field("radius", &Wheel::radius).Field("hub", &Wheel::hub);
    r.Component<Sample>("Test.Sample")
        .Field("count", &Sample::count)
        .Field("speed", &Sample::speed)
        .Field("flag", &Sample::flag)
        .Field("label", &Sample::label)
        .Field("mood", &Sample::mood)
        .Field("colour", &Sample::colour)
        .Field("offset", &Sample::offset)
        .Field("numbers", &Sample::numbers)
        .Field("target", &Sample::target)
        .Field("part", &Sample::part)
        .Field("nodes", &Sample::nodes)
        .Field("wheel", &Sample::wheel)
        .Field("prefab", &Sample::prefab)
        .Field("names", &Sample::names);
    r.Component<Recorder>("Test.Recorder").Field("label", &Recorder::label);
}

// A fresh asset folder per test, with the test types registered.
class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTypes();
        Recorder::events.clear();
    }

    void Write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path path = std::filesystem::path(folder_.path()) / relative;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps line breaks as written. The stream is a temporary, so the file is
        // closed by the end of this statement and can be read straight away.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    // Builds `json` as scenes/test.json; fails the test when it does not load.
    LoadedScene Load(const std::string& json) {
        Write("scenes/test.json", json);
        std::string error;
        std::optional<LoadedScene> scene = SceneLoader::Load(store_, folder_ / "scenes/test.json", &error);
        EXPECT_TRUE(scene) << error;
        // A failed load is recorded but does not stop the test, and the caller gets a scene
        // without roots. Check the size of roots with an ASSERT before indexing it.
        return scene ? std::move(*scene) : LoadedScene{};
    }

    TempFolder folder_;
    // Must stay below folder_, because its initialiser asks the folder for its path.
    TemplateStore store_{folder_.path()};
};

// Gives null when nothing lies at the path, so callers can compare it or ASSERT on it directly.
inline GameObject* Child(const GameObject& root, const std::string& path) {
    Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

} // namespace scenetest
