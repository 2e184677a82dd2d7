/*
 * Checks mesh data on the CPU: generated shapes, appended parts, validation, and the conversion to
 * and from OBJ text. Shapes from MeshBuilder serve as known input for the other tests, so a fault
 * in Box or Cylinder can show up in several of them. Triangles are judged by the cross product of
 * their edges, which has to point to the visible side.
 */
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/MeshBuilder.h"
#include "platform/render/ObjFile.h"

using namespace engine;

namespace {

struct Shape {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> build;
    // Full extents, not half: a wheel of radius 0.35 and width 0.25 has its axle along x and
    // measures 0.25 by 0.7 by 0.7.
    Vector3 size;
    bool closed; // every face points away from the centre
};

TEST(MeshBuilder, ShapesFaceOutwardWithNormalsAndBoundsThatFit) {
    const Shape shapes[] = {
        {"box", [] { return MeshBuilder::Box({2, 1, 4}); }, {2, 1, 4}, true},
        {"wheel", [] { return MeshBuilder::Cylinder(0.35f, 0.25f, 16); }, {0.25f, 0.7f, 0.7f}, true},
        {"sphere", [] { return MeshBuilder::Sphere(1.5f, 16, 8); }, {3, 3, 3}, true},
        {"plane", [] { return MeshBuilder::Plane(10, 30, 4, 6); }, {10, 0, 30}, false},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        auto m = s.build();
        std::string error;
        ASSERT_TRUE(m->Validate(error)) << error;
        EXPECT_EQ(m->normals.size(), m->vertices.size());
        EXPECT_EQ(m->uv.size(), m->vertices.size());
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(m->bounds.size()[axis], s.size[axis], 1e-4f);
        int inward = 0;
        for (std::size_t i = 0; i < m->triangles.size(); i += 3) {
            const Vector3 a = m->vertices[m->triangles[i]], b = m->vertices[m->triangles[i + 1]], c = m->vertices[m->triangles[i + 2]];
            const Vector3 face = glm::cross(b - a, c - a);
            // The closed shapes are convex and centred on the origin, so a triangle's centroid
            // doubles as an outward direction. The flat plane has no inside and is compared with
            // +y instead.
            const Vector3 away = s.closed ? (a + b + c) / 3.0f : Vector3(0, 1, 0);
            // A zero-area triangle gives a dot product of 0 and is counted here as well.
            if (glm::dot(face, away) <= 0.0f) ++inward;
            // The stored normals agree with the winding.
            const Vector3 n = m->normals[m->triangles[i]];
            if (glm::length(face) > 1e-6f) {
                EXPECT_GT(glm::dot(n, face), 0.0f);
            }
        }
        EXPECT_EQ(inward, 0) << "triangles wound clockwise seen from outside";
    }
}

TEST(Mesh, AppendedPartsKeepTheirOwnSubMeshesAndMove) {
    Mesh car;
    car.Append(*MeshBuilder::Box({2, 1, 4}), glm::mat4(1.0f), true);
    car.Append(*MeshBuilder::Cylinder(0.4f, 0.3f, 12), glm::translate(glm::mat4(1.0f), Vector3(1, -0.5f, 1.5f)), true);
    ASSERT_EQ(car.subMeshCount(), 2);
    // A box has 6 faces of 2 triangles, hence 36 indices, and the cylinder's range starts right
    // behind them.
    EXPECT_EQ(car.GetSubMesh(0).indexCount, 36u);
    EXPECT_EQ(car.GetSubMesh(1).indexStart, 36u);
    EXPECT_EQ(car.GetSubMesh(1).indexStart + car.GetSubMesh(1).indexCount, car.triangles.size());
    // The cylinder sets both limits: 1 + 0.3 / 2 = 1.15 in x, and -0.5 - 0.4 = -0.9 in y, past the
    // box's 1 and -0.5.
    EXPECT_NEAR(car.bounds.max().x, 1.15f, 1e-4f);
    EXPECT_NEAR(car.bounds.min().y, -0.9f, 1e-4f);
    std::string error;
    EXPECT_TRUE(car.Validate(error)) << error;
}

TEST(Mesh, ValidateNamesWhatIsWrong) {
    auto m = MeshBuilder::Box({1, 1, 1});
    std::string error;
    // With 37 indices the count is no multiple of three, and that has to be reported even though
    // 999 is also out of range.
    m->triangles.push_back(999);
    EXPECT_FALSE(m->Validate(error));
    EXPECT_NE(error.find("whole triangles"), std::string::npos) << error;
    // Two more bring the count to 39, whole triangles again, so only the out-of-range indices are
    // left to complain about.
    m->triangles.insert(m->triangles.end(), {998, 997});
    error.clear();
    EXPECT_FALSE(m->Validate(error));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    // Back to the box's own 36 indices, which leaves the missing uv entry as the only defect.
    m->triangles.resize(36);
    m->uv.pop_back();
    error.clear();
    EXPECT_FALSE(m->Validate(error));
}

TEST(ObjFile, WhatItWritesReadsBackTheSame) {
    Mesh car;
    car.Append(*MeshBuilder::Box({2, 1, 4}), glm::mat4(1.0f), true);
    car.Append(*MeshBuilder::Cylinder(0.4f, 0.3f, 8), glm::translate(glm::mat4(1.0f), Vector3(1, 0, 1)), true);
    car.colors.assign(car.vertices.size(), Color(0.25f, 0.5f, 0.75f, 1));
    std::string error;
    auto back = ObjFile::Parse(ObjFile::Write(car), "car.obj", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->vertices.size(), car.vertices.size());
    // The loop indexes both meshes by the same corner number, so the counts must match before it
    // runs. Positions are compared exactly: text that rounded them would fail.
    ASSERT_EQ(back->triangles.size(), car.triangles.size());
    // Vertices may come back in another order; every corner must keep its place.
    for (std::size_t i = 0; i < car.triangles.size(); ++i)
        ASSERT_EQ(back->vertices[back->triangles[i]], car.vertices[car.triangles[i]]) << "corner " << i;
    ASSERT_EQ(back->subMeshCount(), 2);
    EXPECT_EQ(back->GetSubMesh(1).indexStart, car.GetSubMesh(1).indexStart);
    // Goes through the index list because vertex numbers may differ between the two meshes.
    // Corners 50 and 70 lie past the box's 36, in the cylinder.
    const auto corner = [](const Mesh& m, std::size_t i) { return m.triangles[i]; };
    EXPECT_NEAR(back->normals[corner(*back, 50)].y, car.normals[corner(car, 50)].y, 1e-6f);
    EXPECT_NEAR(back->uv[corner(*back, 70)].x, car.uv[corner(car, 70)].x, 1e-6f);
    // Every vertex was given the same colour, so index 3 is valid here whatever the vertex order.
    EXPECT_NEAR(back->colors[3].y, 0.5f, 1e-6f);
    EXPECT_NEAR(back->bounds.max().z, car.bounds.max().z, 1e-5f);
}

TEST(ObjFile, PolygonsNegativeIndicesAndMissingNormals) {
    // Negative indices count back from the latest entry, so -4 is the first of the four. The edges
    // from the first corner are (0,0,1) and (1,0,1), whose cross product is (0,1,0): up.
    const std::string quad =
        "# a ground tile\n"
        "v 0 0 0\nv 0 0 1\nv 1 0 1\nv 1 0 0\n"
        "vt 0 0\nvt 0 1\nvt 1 1\nvt 1 0\n"
        "g tile\ns off\n"
        "f -4/-4 -3/-3 -2/-2 -1/-1\n";
    std::string error;
    auto m = ObjFile::Parse(quad, "tile.obj", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->triangleCount(), 2);
    EXPECT_TRUE(m->colors.empty());
    ASSERT_EQ(m->normals.size(), 4u);
    EXPECT_NEAR(m->normals[0].y, 1.0f, 1e-6f) << "normals made from the clockwise winding point up";
}

TEST(ObjFile, BrokenFilesNameTheLine) {
    struct Case {
        const char* text;
        // A part of the message; the file name in front of it is checked separately.
        const char* expect;
    };
    const Case cases[] = {
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", ":4: corner \"9\" names no position"},
        {"v 0 0 0\nv 1 x 0\n", ":2: \"x\" is not a number"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", ":3: a face needs three corners"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/4 2 3\n", "names no texture coordinate"},
        {"v 0 0 0\nv 1e999 0 0\n", "is not a number"},
        {"# nothing\n", "holds no faces"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 0 3\n", "names no position"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ObjFile::Parse(c.text, "bad.obj", error)) << c.text;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_EQ(error.rfind("bad.obj", 0), 0u) << error;
    }
}

} // namespace
