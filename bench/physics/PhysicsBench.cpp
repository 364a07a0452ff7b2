// The reference vehicle scene stepped for 60 s of game time, once through the engine's physics
// layer (components in a scene, driven by the frame loop) and once written directly on Bullet
// with the same bodies, joints, layer rules and contact treatment. Prints the simulated seconds
// per wall second of each and the ratio of their costs.
//
// Scene: a chassis box with two sphere wheels on hinges, kept in the x-y plane; a rider of ten
// capsules on six-axis spring joints, anchored to the chassis; a course of 500 points (a
// profile of 250 extruded across 8 m) as a triangle mesh. Step 1/100 s, 10 solver iterations.
// Every step the wheels get the drive impulse while they spin below the limit. The plain version
// does by hand what the engine adds to Bullet and this scene relies on: the spin caps (7 rad/s
// by default, 60 for the wheels; without them this rider shakes itself apart), exact plane
// locks, smoothed mesh edges with sphere contacts put back on the sphere, and the layer rules as
// collision groups.

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/Bench.h"

namespace {

constexpr float kStep = 0.01f;
constexpr int kSteps = 6000;  // 60 s
constexpr int kRounds = 3;
constexpr int kCoursePoints = 250;  // per side: 500 vertices
constexpr float kCourseSpacing = 2.f;
constexpr float kCourseWidth = 8.f;
constexpr float kWheelRadius = 0.37f;
constexpr float kWheelMass = 0.335f;
constexpr float kChassisMass = 2.f;
constexpr float kSpinLimit = 20.f;  // rad/s: about 7.4 m/s, so 60 s stays on the course
constexpr int kMotorcycle = 8, kRagdoll = 9;

float CourseHeight(int i) {
  const float x = float(i);
  return 0.4f * std::sin(0.13f * x) + 0.15f * std::sin(0.71f * x) + (i > 120 && i < 126 ? 0.8f : 0.f);
}
float CourseX(int i) { return -10.f + kCourseSpacing * float(i); }

// The rider: ten capsules (local to the chassis) and the joints between them.
struct Limb {
  const char* name;
  float x, y, z;  // centre relative to the chassis
  float length;   // end to end
  int axis;       // 0 = along x, 1 = along y
  int parent;     // -1: anchored to the chassis
  float jx, jy;   // joint point relative to the chassis (at the limb's z)
};
constexpr Limb kRider[] = {
    {"Torso", -0.1f, 0.55f, 0.f, 0.5f, 1, -1, -0.1f, 0.32f},
    {"Head", -0.05f, 0.95f, 0.f, 0.24f, 1, 0, -0.08f, 0.82f},
    {"UpperArmL", 0.05f, 0.65f, 0.15f, 0.3f, 0, 0, -0.08f, 0.72f},
    {"ForearmL", 0.32f, 0.6f, 0.15f, 0.28f, 0, 2, 0.2f, 0.62f},
    {"UpperArmR", 0.05f, 0.65f, -0.15f, 0.3f, 0, 0, -0.08f, 0.72f},
    {"ForearmR", 0.32f, 0.6f, -0.15f, 0.28f, 0, 4, 0.2f, 0.62f},
    {"ThighL", 0.05f, 0.3f, 0.12f, 0.36f, 0, 0, -0.1f, 0.3f},
    {"ShinL", 0.22f, 0.08f, 0.12f, 0.36f, 1, 6, 0.22f, 0.28f},
    {"ThighR", 0.05f, 0.3f, -0.12f, 0.36f, 0, 0, -0.1f, 0.3f},
    {"ShinR", 0.22f, 0.08f, -0.12f, 0.36f, 1, 8, 0.22f, 0.28f},
};
constexpr float kLimbRadius = 0.06f;
constexpr float kLimbMass = 0.3f;
constexpr float kSpring = 30.f, kDamper = 1.f;
constexpr float kLimbLimitRad = 0.8f;
const float kStart[3] = {0.f, 1.2f, 0.f};  // chassis position

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// ============ through the engine ============

// Drives the wheels each physics step, as the game's vehicle controller does.
class Throttle : public engine::Behaviour {
  RIDGERUN_COMPONENT(Throttle, engine::Behaviour)

public:
  engine::Rigidbody* wheels[2] = {nullptr, nullptr};
  void FixedUpdate() override {
    const float h = kStep;
    for (int i = 0; i < 2; ++i)
      if (wheels[i]->AngularVelocity().Magnitude() < kSpinLimit)
        wheels[i]->AddTorque({0.f, 0.f, -(i == 0 ? 1.f : 0.8f) * kSpinLimit * h}, engine::ForceMode::Impulse);
  }
};
RIDGERUN_DEFINE_COMPONENT(Throttle)

struct EngineRun {
  double seconds;
  float distance;
};

EngineRun RunEngine() {
  using namespace engine;
  Scene scene;
  scene.GetClock().fixedDeltaTime = kStep;
  PhysicsWorld& world = scene.GetOrAddSystem<PhysicsWorld>();
  world.SetSolverIterations(10);
  world.IgnoreLayerCollision(kMotorcycle, kMotorcycle);
  world.IgnoreLayerCollision(kMotorcycle, kRagdoll);

  GameObject& ground = scene.CreateObject("Ground");
  std::vector<Vector2> profile;
  for (int i = 0; i < kCoursePoints; ++i) profile.push_back({CourseX(i), CourseHeight(i)});
  MeshCollider& mesh = ground.AddComponent<MeshCollider>();
  mesh.SetProfile(profile, kCourseWidth);
  mesh.SetMaterial({1.f, 0.f, PhysicsMaterialCombine::Multiply, PhysicsMaterialCombine::Multiply});

  auto body = [&](const char* name, Vector3 at, float mass, int layer) -> Rigidbody& {
    GameObject& o = scene.CreateObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(at);
    Rigidbody& rb = o.AddComponent<Rigidbody>();
    rb.SetMass(mass);
    rb.SetAngularDrag(0.f);
    return rb;
  };
  const Vector3 start(kStart[0], kStart[1], kStart[2]);
  Rigidbody& chassis = body("Chassis", start, kChassisMass, kMotorcycle);
  chassis.GetGameObject().AddComponent<BoxCollider>().SetSize({0.9f, 0.2f, 0.24f});
  chassis.SetConstraints(RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotationX |
                         RigidbodyConstraints::FreezeRotationY);
  Throttle& throttle = chassis.GetGameObject().AddComponent<Throttle>();
  for (int i = 0; i < 2; ++i) {
    Rigidbody& w =
        body(i == 0 ? "Front" : "Rear", start + Vector3(i == 0 ? 0.65f : -0.65f, -0.12f, 0.f), kWheelMass, kMotorcycle);
    SphereCollider& s = w.GetGameObject().AddComponent<SphereCollider>();
    s.SetRadius(kWheelRadius);
    s.SetMaterial({0.8f, 0.f, PhysicsMaterialCombine::Multiply, PhysicsMaterialCombine::Multiply});
    w.SetMaxAngularVelocity(60.f);
    HingeJoint& hinge = w.GetGameObject().AddComponent<HingeJoint>();
    hinge.SetAxis({0.f, 0.f, 1.f});
    hinge.SetConnectedBody(&chassis);
    throttle.wheels[i] = &w;
  }
  std::vector<Rigidbody*> limbs;
  for (const Limb& l : kRider) {
    Rigidbody& rb = body(l.name, start + Vector3(l.x, l.y, l.z), kLimbMass, kRagdoll);
    CapsuleCollider& c = rb.GetGameObject().AddComponent<CapsuleCollider>();
    c.SetRadius(kLimbRadius);
    c.SetHeight(l.length);
    c.SetDirection(l.axis);
    ConfigurableJoint& j = rb.GetGameObject().AddComponent<ConfigurableJoint>();
    ConfigurableJointSettings s;
    s.xMotion = s.yMotion = s.zMotion = ConfigurableJointMotion::Locked;
    const ConfigurableJointMotion swing =
        l.parent < 0 ? ConfigurableJointMotion::Locked : ConfigurableJointMotion::Limited;
    s.angularXMotion = s.angularYMotion = s.angularZMotion = swing;
    const float deg = kLimbLimitRad * 57.29578f;
    s.lowAngularXLimit.limit = -deg;
    s.highAngularXLimit.limit = deg;
    s.angularYLimit.limit = s.angularZLimit.limit = deg;
    s.angularXDrive = s.angularYZDrive = {kSpring, kDamper, 1e30f};
    j.SetSettings(s);
    j.SetAnchor({l.jx - l.x, l.jy - l.y, 0.f});  // at the limb's own z
    j.SetConnectedBody(l.parent < 0 ? &chassis : limbs[static_cast<size_t>(l.parent)]);
    limbs.push_back(&rb);
  }

  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kSteps; ++i) scene.RunFrame(kStep);
  const auto t1 = std::chrono::steady_clock::now();
  return {Seconds(t0, t1), chassis.Position().x - start.x};
}

// ============ directly on Bullet ============

// What the engine adds to Bullet's integration, done by hand: a per-body cap on the spin, and
// exactly zero velocity along locked axes (Bullet's factors alone let joint impulses leak in).
class CappedWorld final : public btDiscreteDynamicsWorld {
public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  std::vector<std::pair<btRigidBody*, btScalar>> caps;
  std::vector<btRigidBody*> locked;

protected:
  void integrateTransforms(btScalar timeStep) override {
    for (btRigidBody* body : locked) {
      body->setLinearVelocity(body->getLinearVelocity() * body->getLinearFactor());
      body->setAngularVelocity(body->getAngularVelocity() * body->getAngularFactor());
    }
    for (auto& [body, cap] : caps) {
      btVector3 w = body->getAngularVelocity();
      if (w.length2() > cap * cap) body->setAngularVelocity(w * (cap / w.length()));
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  }
};

// Internal edges smoothed and sphere contacts put back on the sphere, as the engine does.
bool PeerContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int partId1, int index1) {
  if (w1->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE) return true;
  btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1,
                               BT_TRIANGLE_CONVEX_DOUBLE_SIDED | BT_TRIANGLE_CONCAVE_DOUBLE_SIDED);
  if (w0->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const btScalar r = static_cast<const btSphereShape*>(w0->getCollisionShape())->getRadius();
    const btVector3 onSphere = w0->getWorldTransform().getOrigin() - cp.m_normalWorldOnB * r;
    const btVector3 onMesh = onSphere - cp.m_normalWorldOnB * cp.m_distance1;
    cp.m_positionWorldOnA = onSphere;
    cp.m_positionWorldOnB = onMesh;
    cp.m_localPointA = w0->getCollisionObject()->getWorldTransform().invXform(onSphere);
    cp.m_localPointB = w1->getCollisionObject()->getWorldTransform().invXform(onMesh);
  }
  return true;
}

struct BulletScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  CappedWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  std::vector<float> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  btTriangleInfoMap edges;

  ~BulletScene() {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }

  btRigidBody* Add(btCollisionShape* shape, float mass, btVector3 at, int group, int mask) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    info.m_angularDamping = 0;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody* b = bodies.back().get();
    b->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(b, group, mask);
    return b;
  }
};

struct BulletRun {
  double seconds;
  float distance;
};

BulletRun RunBullet() {
  BulletScene s;
  gContactAddedCallback = &PeerContactAdded;
  s.world.setGravity(btVector3(0, -9.81f, 0));
  s.world.getSolverInfo().m_numIterations = 10;
  s.world.setForceUpdateAllAabbs(false);
  const int ground = 1, motorcycle = 2, ragdoll = 4;

  for (int i = 0; i < kCoursePoints; ++i)
    for (float z : {-kCourseWidth * 0.5f, kCourseWidth * 0.5f})
      s.vertices.insert(s.vertices.end(), {CourseX(i), CourseHeight(i), z});
  for (int k = 0; k + 1 < kCoursePoints; ++k) {
    const int a = 2 * k, b = 2 * k + 1, c = 2 * k + 2, d = 2 * k + 3;
    s.indices.insert(s.indices.end(), {a, b, c, c, b, d});
  }
  s.mesh = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(s.indices.size() / 3), s.indices.data(),
                                                        3 * int(sizeof(int)), kCoursePoints * 2, s.vertices.data(),
                                                        3 * int(sizeof(float)));
  auto meshShape = std::make_unique<btBvhTriangleMeshShape>(s.mesh.get(), true, true);
  btGenerateInternalEdgeInfo(meshShape.get(), &s.edges);
  btRigidBody* course = s.Add(meshShape.get(), 0, btVector3(0, 0, 0), ground, motorcycle | ragdoll);
  course->setCollisionFlags(course->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  course->setFriction(1.f);
  s.shapes.push_back(std::move(meshShape));

  const btVector3 start(kStart[0], kStart[1], kStart[2]);
  s.shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.45f, 0.1f, 0.12f)));
  btRigidBody* chassis = s.Add(s.shapes.back().get(), kChassisMass, start, motorcycle, ground);
  chassis->setFriction(0.6f);              // the engine's default material
  s.world.caps.push_back({chassis, 7.f});  // the engine's default cap on the spin
  chassis->setLinearFactor(btVector3(1, 1, 0));
  chassis->setAngularFactor(btVector3(0, 0, 1));
  s.world.locked.push_back(chassis);
  btRigidBody* wheels[2];
  s.shapes.push_back(std::make_unique<btSphereShape>(kWheelRadius));
  for (int i = 0; i < 2; ++i) {
    const btVector3 at = start + btVector3(i == 0 ? 0.65f : -0.65f, -0.12f, 0);
    wheels[i] = s.Add(s.shapes.back().get(), kWheelMass, at, motorcycle, ground);
    wheels[i]->setFriction(0.8f);
    s.world.caps.push_back({wheels[i], 60.f});
    btTransform fa, fb;
    fa.setIdentity();
    fb.setIdentity();
    fb.setOrigin(at - start);
    s.joints.push_back(std::make_unique<btHingeConstraint>(*wheels[i], *chassis, fa, fb, false));
    s.world.addConstraint(s.joints.back().get(), true);
  }
  std::vector<btRigidBody*> limbs;
  for (const Limb& l : kRider) {
    const float straight = std::max(l.length - 2.f * kLimbRadius, 0.f);
    if (l.axis == 0)
      s.shapes.push_back(std::make_unique<btCapsuleShapeX>(kLimbRadius, straight));
    else
      s.shapes.push_back(std::make_unique<btCapsuleShape>(kLimbRadius, straight));
    const btVector3 at = start + btVector3(l.x, l.y, l.z);
    btRigidBody* rb = s.Add(s.shapes.back().get(), kLimbMass, at, ragdoll, ground | ragdoll);
    rb->setFriction(0.6f);
    s.world.caps.push_back({rb, 7.f});
    btRigidBody* parent = l.parent < 0 ? chassis : limbs[static_cast<size_t>(l.parent)];
    const btVector3 jointAt = start + btVector3(l.jx, l.jy, l.z);
    btTransform fa(btQuaternion::getIdentity(), jointAt - parent->getWorldTransform().getOrigin());
    btTransform fb(btQuaternion::getIdentity(), jointAt - at);
    auto j = std::make_unique<btGeneric6DofSpring2Constraint>(*parent, *rb, fa, fb, RO_XYZ);
    j->setLinearLowerLimit(btVector3(0, 0, 0));
    j->setLinearUpperLimit(btVector3(0, 0, 0));
    const btScalar lim = l.parent < 0 ? 0 : kLimbLimitRad;
    j->setAngularLowerLimit(btVector3(-lim, -lim, -lim));
    j->setAngularUpperLimit(btVector3(lim, lim, lim));
    for (int a = 3; a < 6; ++a) {
      j->enableSpring(a, true);
      j->setStiffness(a, kSpring, false);
      j->setDamping(a, kDamper, false);
      j->setEquilibriumPoint(a, 0);
    }
    s.world.addConstraint(j.get(), true);
    s.joints.push_back(std::move(j));
    limbs.push_back(rb);
  }

  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kSteps; ++i) {
    for (int w = 0; w < 2; ++w)
      if (wheels[w]->getAngularVelocity().length() < kSpinLimit)
        wheels[w]->applyTorqueImpulse(btVector3(0, 0, -(w == 0 ? 1.f : 0.8f) * kSpinLimit * kStep));
    s.world.stepSimulation(kStep, 0, kStep);
    // The plane lock holds z exactly.
    btTransform t = chassis->getWorldTransform();
    t.getOrigin().setZ(start.z());
    chassis->setWorldTransform(t);
  }
  const auto t1 = std::chrono::steady_clock::now();
  const float distance = chassis->getWorldTransform().getOrigin().x() - start.x();
  return {Seconds(t0, t1), distance};
}

}  // namespace

namespace {

int RunBench(const std::vector<std::string>& /*args*/) {
  engine::TypeRegistry::Global().Add<Throttle>();
  double engineBest = 1e30, bulletBest = 1e30;
  float engineDistance = 0, bulletDistance = 0;
  // Interleaved rounds, best of each, so that a busy machine hurts both alike.
  for (int r = 0; r < kRounds; ++r) {
    const EngineRun e = RunEngine();
    const BulletRun b = RunBullet();
    engineBest = std::min(engineBest, e.seconds);
    bulletBest = std::min(bulletBest, b.seconds);
    engineDistance = e.distance;
    bulletDistance = b.distance;
  }
  const double gameSeconds = kSteps * double(kStep);
  std::printf("ridden %.1f m through the engine, %.1f m on plain Bullet\n", engineDistance, bulletDistance);
  std::printf("figure physics_engine_sim_rate = %.0f sim_s/wall_s\n", gameSeconds / engineBest);
  std::printf("figure physics_bullet_sim_rate = %.0f sim_s/wall_s\n", gameSeconds / bulletBest);
  std::printf("figure physics_engine_step = %.2f us/step\n", engineBest / kSteps * 1e6);
  std::printf("figure physics_bullet_step = %.2f us/step\n", bulletBest / kSteps * 1e6);
  std::printf("ratio physics_step_cost = %.3f vs plain Bullet\n", engineBest / bulletBest);
  return 0;
}

}  // namespace

bench::Program bench::Define() { return {.run = RunBench}; }
