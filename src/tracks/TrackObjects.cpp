/*
 * Builds the tree of game objects for a finished TrackModel: surfaces, ground, sky and fog, then
 * the triggers and marker points that the race uses. Small helpers create a child, place it and
 * attach its components, and MakeCircuitObjects calls them group by group under one root. The
 * drawn flag decides only whether render meshes are made; colliders, triggers and markers are the
 * same either way. Colliders refer to their physics material by name, and DefineSurfaceMaterials
 * defines those names.
 */
#include "tracks/TrackObjects.h"

#include <algorithm>
#include <string>

#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "race/Brakezone.h"
#include "race/Checkpoint.h"
#include "race/CheckpointContainer.h"
#include "race/SpawnpointContainer.h"
#include "race/WaypointCircuit.h"

namespace Tolvex::Tracks {

using engine::GameObject;
using engine::Vector3;
namespace N = ObjectNames;

// The names must stay the ones given to the colliders below. The barrier combines by Minimum, so a
// grippier surface touching it cannot raise its low values.
void DefineSurfaceMaterials() {
    engine::PhysicMaterials::Define({kAsphalt, 1.0f, 1.0f, 0.0f});
    engine::PhysicMaterials::Define({kGrass, 0.55f, 0.6f, 0.0f});
    engine::PhysicMaterials::Define({kKerb, 0.9f, 0.9f, 0.0f});
    // Slippery and a little springy, so a car that touches the wall slides along it.
    engine::PhysicMaterials::Define({kBarrier, 0.2f, 0.2f, 0.1f, engine::PhysicMaterialCombine::Minimum});
}

namespace {

// The parent owns the new object; the reference is for filling it in and must not outlive the
// tree.
GameObject& Child(GameObject& parent, std::string name) { return parent.AddChild(std::make_unique<GameObject>(std::move(name))); }

// Sets a pose relative to the parent. The model's positions are in track coordinates, so they come
// out right only because the root and the group objects are never moved; placing a group would
// shift all its children.
void Place(GameObject& o, const Vector3& position, const engine::Quaternion& rotation) {
    o.transform().SetLocalPosition(position);
    o.transform().SetLocalRotation(rotation);
}

// Copies the lists, leaving the model's mesh untouched. The bounds come last because they are
// worked out from the vertices.
std::shared_ptr<engine::Mesh> ToMesh(const TrackMesh& m, const std::string& name) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = name;
    mesh->vertices = m.positions;
    mesh->normals = m.normals;
    mesh->uv = m.uvs;
    mesh->colors = m.colors;
    mesh->triangles = m.indices;
    mesh->RecalculateBounds();
    return mesh;
}

// Colours that depend on the circuit go with a name that contains the layout's name, so circuits
// with different themes do not ask for the same material.
std::shared_ptr<engine::Material> Paint(const std::string& name, engine::Color colour) {
    auto material = engine::Material::Named(name);
    material->color = colour;
    return material;
}

// A drawn surface that cars also drive on or hit. Where nothing draws, the filter stays empty
// and the render copy of the mesh is never made.
GameObject& Surface(GameObject& parent, const char* name, const TrackMesh& mesh, const char* physic,
                    std::shared_ptr<engine::Material> look, bool drawn) {
    GameObject& o = Child(parent, name);
    auto& filter = o.AddComponent<engine::MeshFilter>();
    if (drawn) filter.sharedMesh = ToMesh(mesh, name);
    o.AddComponent<engine::MeshRenderer>().SetSharedMaterial(std::move(look));
    auto& collider = o.AddComponent<engine::MeshCollider>();
    // The collider takes its geometry from the track mesh itself, not from the render copy, so it
    // is complete even when nothing is drawn.
    collider.SetMesh(mesh.positions, mesh.indices);
    collider.material = physic;
    return o;
}

// Makes a box that detects overlap without blocking. The pose places the object, while centre and
// size are measured in that object's own rotated frame. Without a tag the object keeps its default
// one.
GameObject& Trigger(GameObject& parent, const std::string& name, const TriggerBox& box, const char* tag = nullptr) {
    GameObject& o = Child(parent, name);
    if (tag) o.tag = tag;
    Place(o, box.pose.position, box.pose.rotation);
    auto& c = o.AddComponent<engine::BoxCollider>();
    c.isTrigger = true;
    c.center = box.centre;
    c.size = box.size;
    return o;
}

void AddGround(GameObject& parent, const TrackModel& m, bool drawn) {
    const TrackGround& g = m.ground;
    auto look = Paint("Ground " + m.layout.name, m.layout.theme.ground);
    if (g.kind == GroundKind::Flat) {
        Surface(parent, N::kGround, g.mesh, kGrass, look, drawn);
        return;
    }
    // A height field: the terrain collider wants heights as 0..1 of a span above its origin.
    const HeightField& f = g.field;
    // The lowest height becomes the object's y and the collider's zero level.
    float lo = 1e9f, hi = -1e9f;
    for (float h : f.heights) { lo = std::min(lo, h); hi = std::max(hi, h); }
    // At least 1, so a perfectly level field does not divide by zero below; its heights all become
    // 0 and the land lies at lo.
    const float span = std::max(1.f, hi - lo);
    const Vector3 origin(f.originX, lo, f.originZ);
    GameObject& o = Child(parent, N::kGround);
    o.transform().SetLocalPosition(origin);
    auto data = std::make_shared<engine::TerrainData>();
    // Vertices outnumber cells by one along each side: 101 columns with 4 m cells cover 400 m, not
    // 404.
    data->size = {f.cellSize * static_cast<float>(f.columns - 1), span, f.cellSize * static_cast<float>(f.rows - 1)};
    std::vector<float> normalised(f.heights.size());
    // With heights from 3 to 11 the span is 8, so a height of 5 is stored as 0.25 and comes back
    // as 3 + 0.25 * 8 = 5.
    for (size_t i = 0; i < f.heights.size(); ++i) normalised[i] = (f.heights[i] - lo) / span;
    data->SetHeights(f.columns, f.rows, std::move(normalised));
    auto& collider = o.AddComponent<engine::TerrainCollider>();
    collider.terrainData = data;
    collider.material = kGrass;
    auto& filter = o.AddComponent<engine::MeshFilter>();
    if (drawn) {
        // The ground mesh is in track coordinates but this object sits at origin, so origin is
        // taken off a copy; otherwise the drawn land would be shifted twice and part from its
        // collider.
        TrackMesh local = g.mesh;
        for (Vector3& p : local.positions) p -= origin;
        filter.sharedMesh = ToMesh(local, N::kGround);
    }
    o.AddComponent<engine::MeshRenderer>().SetSharedMaterial(look);
}

// Brightens the land colour by 15 percent so the verge stands out from it: 0.5 becomes 0.575.
// Channels are capped at 1.
engine::Color VergeColour(engine::Color ground) {
    return {std::min(1.f, ground.x * 1.15f), std::min(1.f, ground.y * 1.15f), std::min(1.f, ground.z * 1.15f), 1};
}

void AddEnvironment(GameObject& parent, const TrackTheme& theme) {
    auto& s = Child(parent, N::kEnvironment).AddComponent<engine::RenderSettings>();
    s.skyTopColor = theme.skyTop;
    s.skyHorizonColor = theme.skyHorizon;
    s.skyGroundColor = theme.ground;
    // A density of 0 in the theme switches fog off altogether.
    s.fog = theme.fogDensity > 0;
    s.fogMode = engine::FogMode::Exponential;
    s.fogColor = theme.fog;
    s.fogDensity = theme.fogDensity;
}

} // namespace

// The caller owns the returned tree. Containers inside it refer to their child objects, so those
// children must stay alive as long as the containers use them.
std::unique_ptr<GameObject> MakeCircuitObjects(const TrackModel& m, bool drawn) {
    auto root = std::make_unique<GameObject>(N::kCircuit);
    const TrackSurfaces& sf = m.surfaces;
    const TrackPlacements& p = m.placements;

    AddEnvironment(*root, m.layout.theme);
    Surface(*root, N::kRoad, sf.road, kAsphalt, Paint("Asphalt", {0.23f, 0.23f, 0.25f, 1}), drawn);
    Surface(*root, N::kVerges, sf.verges, kGrass, Paint("Verge " + m.layout.name, VergeColour(m.layout.theme.ground)), drawn);
    // A circuit without kerbs gets no kerb object at all, so code that looks for one must allow
    // for its absence.
    if (!sf.kerbs.positions.empty()) Surface(*root, N::kKerbs, sf.kerbs, kKerb, Paint("Kerb", {1, 1, 1, 1}), drawn);
    // What the cars hit rises well above the wall they see, like the debris fence on top of a
    // real barrier: a car that strikes the wall at a glancing angle climbs it, and a wall of
    // only its visible height would let it ride over.
    TrackMesh walls, fence;
    fence.ReserveBoxes(sf.barriers.size(), false);
    if (drawn) walls.ReserveBoxes(sf.barriers.size());
    for (const BarrierBox& b : sf.barriers) {
        if (drawn) walls.AddBox(b.centre, b.rotation, b.size);
        // The box grows by the fence height and its centre rises by half of that, so an upright
        // box keeps its foot where it was. With a fence of 2, a wall 1.2 high centred at 0.6
        // becomes 3.2 high centred at 1.6, still standing at 0.
        const Vector3 size(b.size.x, b.size.y + kFenceHeight, b.size.z);
        fence.AddBoxShape(b.centre + Vector3(0, 0.5f * kFenceHeight, 0), b.rotation, size);
    }
    if (drawn) {
        GameObject& barriers = Surface(*root, N::kBarriers, walls, kBarrier, Paint("Barrier", {0.85f, 0.85f, 0.82f, 1}), drawn);
        // Surface has just given the collider the visible walls; this replaces them with the
        // taller fence. Without it, drawn and undrawn circuits would collide differently.
        barriers.GetComponent<engine::MeshCollider>()->SetMesh(fence.positions, fence.indices);
    } else {
        Surface(*root, N::kBarriers, fence, kBarrier, Paint("Barrier", {0.85f, 0.85f, 0.82f, 1}), drawn);
    }
    AddGround(*root, m, drawn);

    Trigger(*root, N::kFinishLine, p.finishLine, "FinishLine");

    GameObject& grid = Child(*root, N::kSpawnpoints);
    auto& slots = grid.AddComponent<SpawnpointContainer>();
    // Slots are added in the model's order, so entry i of the container is grid slot i, though the
    // object names count from 1.
    for (size_t i = 0; i < p.gridSlots.size(); ++i) {
        GameObject& slot = Child(grid, "Spawnpoint " + std::to_string(i + 1));
        Place(slot, p.gridSlots[i].position, p.gridSlots[i].rotation);
        slots.spawnpoints.emplace_back(&slot);
    }

    // The route component must see its nodes in its Awake, so they are children before the
    // tree is adopted.
    GameObject& route = Child(*root, N::kRoute);
    auto& circuit = route.AddComponent<WaypointCircuit>();
    for (size_t i = 0; i < p.routeNodes.size(); ++i) {
        GameObject& node = Child(route, "Node " + std::to_string(i));
        Place(node, p.routeNodes[i].position, p.routeNodes[i].rotation);
        circuit.waypointList.items.emplace_back(&node);
    }
    circuit.waypointList.circuit = &circuit;

    GameObject& checkpoints = Child(*root, N::kCheckpoints);
    checkpoints.AddComponent<CheckpointContainer>();
    for (size_t i = 0; i < p.checkpoints.size(); ++i) {
        const CheckpointMark& mark = p.checkpoints[i];
        auto& c = Trigger(checkpoints, "Checkpoint " + std::to_string(i + 1), mark.box).AddComponent<Checkpoint>();
        // Any kind other than a speed trap becomes a time checkpoint, so a new CheckpointKind
        // needs a case here.
        c.checkpointType = mark.kind == CheckpointKind::Speedtrap ? CheckpointType::Speedtrap : CheckpointType::TimeCheckpoint;
        c.timeToAdd = mark.timeToAdd;
    }

    GameObject& respawns = Child(*root, N::kRespawnPoints);
    for (size_t i = 0; i < p.respawnPoints.size(); ++i)
        Trigger(respawns, "Respawn Point " + std::to_string(i + 1), p.respawnPoints[i], "PositionPoint");

    GameObject& brakes = Child(*root, N::kBrakeZones);
    // Counts boxes across all zones, since one zone may have several: zones of 2 and 3 boxes give
    // "Brake Zone 1" to "Brake Zone 5". Each box carries its own target speed.
    int brakeBoxes = 0;
    for (const BrakeZoneMark& zone : p.brakeZones)
        for (const BrakeBox& piece : zone.boxes)
            Trigger(brakes, "Brake Zone " + std::to_string(++brakeBoxes), piece.box).AddComponent<Brakezone>().targetSpeed =
                piece.targetSpeed;

    GameObject& nitro = Child(*root, N::kNitroZones);
    for (size_t i = 0; i < p.nitroZones.size(); ++i)
        Trigger(nitro, "Nitro Zone " + std::to_string(i + 1), p.nitroZones[i], "NitroTrigger");

    // These points pass on only a position; their rotation is left at identity, unlike the route
    // nodes and camera spots.
    GameObject& pickups = Child(*root, N::kNitroRoute);
    for (size_t i = 0; i < p.nitroRoute.size(); ++i)
        Place(Child(pickups, "Point " + std::to_string(i)), p.nitroRoute[i].position, engine::Quat::Identity());

    GameObject& cameras = Child(*root, N::kCameraSpots);
    for (size_t i = 0; i < p.cameraSpots.size(); ++i)
        Place(Child(cameras, "Camera Spot " + std::to_string(i + 1)), p.cameraSpots[i].position, p.cameraSpots[i].rotation);

    Place(Child(*root, N::kTimeTrialStart), p.timeTrialStart.position, p.timeTrialStart.rotation);
    return root;
}

} // namespace Tolvex::Tracks
