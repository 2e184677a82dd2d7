// The static mesh shape of a circuit's barrier walls (Environment-10, the longest lap) with its
// tree: built by Bullet itself (Arg 0) and by our node-for-node copy of that build (Arg 1).
// Part of every race's load.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "platform/physics/MeshBvh.h"
#include "tracks/TrackLayoutFile.h"
#include "tracks/TrackModel.h"

namespace {

engine::CollisionMesh Walls() {
    std::string error;
    const auto layout = Tolvex::Tracks::LoadTrackLayout(
        Tolvex::Tracks::TrackLayoutPath(TOLVEX_ASSETS_DIR, "Environment-10"), error);
    const auto model = Tolvex::Tracks::BuildTrack(layout ? *layout : Tolvex::Tracks::TrackLayout{});
    Tolvex::Tracks::TrackMesh walls;
    for (const auto& b : model.surfaces.barriers) walls.AddBox(b.centre, b.rotation, b.size);
    engine::CollisionMesh mesh;
    mesh.vertices = walls.positions;
    mesh.indices = walls.indices;
    return mesh;
}

void BM_MeshTreeShape(benchmark::State& state) {
    const engine::CollisionMesh mesh = Walls();
    for (auto _ : state) {
        btTriangleIndexVertexArray triangles(
            mesh.triangleCount(), reinterpret_cast<int*>(const_cast<std::uint32_t*>(mesh.indices.data())),
            static_cast<int>(3 * sizeof(std::uint32_t)), static_cast<int>(mesh.vertices.size()),
            const_cast<btScalar*>(&mesh.vertices[0].x), static_cast<int>(sizeof(engine::Vector3)));
        std::unique_ptr<btBvhTriangleMeshShape> shape;
        if (state.range(0) == 0) shape = std::make_unique<btBvhTriangleMeshShape>(&triangles, true);
        else shape = std::make_unique<engine::MeshTreeShape>(&triangles, mesh);
        benchmark::DoNotOptimize(shape->getOptimizedBvh());
    }
    state.counters["triangles"] = mesh.triangleCount();
}
BENCHMARK(BM_MeshTreeShape)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
