// The gyroscopic step four bodies at a time must give every body the bits that the step written
// with Bullet's vector and matrix types gives it, on the full batches and on the bodies left over.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/physics/GyroscopicStep.h"

namespace engine {
namespace {

// The step as Bullet's types work it: one Newton step on I w' = I w - h w' x I w' in the body's frame.
btVector3 Reference(const btRigidBody& b, btScalar h) {
    const btMatrix3x3& r = b.getWorldTransform().getBasis();
    const btVector3 w = b.getAngularVelocity();
    const btVector3 wb = w * r;
    const btVector3 i = b.getLocalInertia();
    const btVector3 iw = i * wb;
    const btMatrix3x3 j(i.x(), h * (iw.z() - wb.z() * i.y()), h * (wb.y() * i.z() - iw.y()),
                        h * (wb.z() * i.x() - iw.z()), i.y(), h * (iw.x() - wb.x() * i.z()),
                        h * (iw.y() - wb.y() * i.x()), h * (wb.x() * i.y() - iw.x()), i.z());
    return r * (wb - j.solve33(h * wb.cross(iw))) - w;
}

TEST(GyroscopicStep, FourAtATimeGivesEachBodyTheScalarStepsBits) {
    btBoxShape shape(btVector3(0.9f, 0.6f, 2.2f));
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    // Seven bodies, so that three are left over: lopsided and round ones, one still, one with
    // an axis that never turns (no inertia there, a degenerate Jacobian), and fast spinners.
    const btVector3 inertias[] = {{400, 1500, 1300}, {900, 900, 900}, {0, 800, 600}, {250, 2600, 2400},
                                  {1200, 300, 1100}, {50, 60, 70}, {3000, 3100, 900}};
    const btVector3 spins[] = {{3, -1.5f, 2}, {0, 0, 0}, {0.4f, 7, -2}, {-25, 11, 40}, {-0.0f, 0.25f, -9},
                               {120, -80, 60}, {1e-3f, -2e-3f, 5e-4f}};
    for (int k = 0; k < 7; ++k) {
        btRigidBody::btRigidBodyConstructionInfo info(1000, nullptr, &shape, inertias[k]);
        info.m_startWorldTransform =
            btTransform(btQuaternion(btVector3(k + 1, 2 - k, 3).normalized(), 0.7f * k), btVector3(k, 1, 0));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setAngularVelocity(spins[k]);
    }
    for (btScalar h : {0.02f, 1 / 60.f}) {
        SCOPED_TRACE(h);
        std::vector<btVector3> expected;
        std::vector<btRigidBody*> all;
        for (auto& b : bodies) {
            expected.push_back(b->getAngularVelocity() + Reference(*b, h));
            all.push_back(b.get());
        }
        AddGyroscopicImpulses(all.data(), static_cast<int>(all.size()), h);
        for (size_t k = 0; k < all.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(std::memcmp(&all[k]->getAngularVelocity(), &expected[k], sizeof(btVector3)), 0);
        }
    }
}

} // namespace
} // namespace engine
