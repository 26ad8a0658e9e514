// bench_physics: 1,000 boxes falling onto a floor for 600 steps of 1/60 s, stepped through the
// engine's physics world (bodies on nodes of a physics scene, every node following its body
// after each step) and, as the baseline, the same boxes in a bare library space. Prints the
// time per step of each and their ratio.
#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "base/AutoreleasePool.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"

namespace {

constexpr int kBoxes = 1000;
constexpr int kColumns = 40;
constexpr int kSteps = 600;
constexpr float kStep = 1.0f / 60;
constexpr float kSide = 10;
constexpr float kDensity = 0.01f;  // mass 1 per box
constexpr float kElasticity = 0.5f;
constexpr float kFriction = 0.5f;
constexpr float kFloorBorder = 1;

// Box i of the pile: a grid of 40 columns with a gap of 2 points, starting 20 points up.
cpVect boxPosition(int i) {
    return cpv(100 + (i % kColumns) * (kSide + 2), 20 + (i / kColumns) * (kSide + 2));
}

double secondsPerStep[2];  // engine, library

template <class Step>
double timeSteps(Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EngineWorld1000Boxes600Steps(benchmark::State& state) {
    double total = 0;
    float restingHeight = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ge::Scene* scene = ge::Scene::createWithPhysics();
        scene->retain();
        ge::PhysicsWorld* world = scene->getPhysicsWorld();
        ge::Node* floor = ge::Node::create();
        floor->setPhysicsBody(ge::PhysicsBody::createEdgeSegment(
            ge::Vec2(-1000, 0), ge::Vec2(2000, 0), ge::PhysicsMaterial(0, kElasticity, kFriction), kFloorBorder));
        scene->addChild(floor);
        std::vector<ge::Node*> nodes;
        for (int i = 0; i < kBoxes; ++i) {
            ge::Node* node = ge::Node::create();
            const cpVect p = boxPosition(i);
            node->setPosition(static_cast<float>(p.x), static_cast<float>(p.y));
            node->setPhysicsBody(
                ge::PhysicsBody::createBox(ge::Size(kSide, kSide), ge::PhysicsMaterial(kDensity, kElasticity, kFriction)));
            scene->addChild(node);
            nodes.push_back(node);
        }
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
        total += timeSteps([world] { world->update(kStep, false); });
        state.PauseTiming();
        restingHeight = nodes.front()->getPositionY();
        scene->release();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    secondsPerStep[0] = total / (static_cast<double>(state.iterations()) * kSteps);
    state.counters["us_per_step"] = secondsPerStep[0] * 1e6;
    // Where the pile's first box ended: the same in both runs when they simulate the same.
    state.counters["first_box_y"] = restingHeight;
}
BENCHMARK(BM_EngineWorld1000Boxes600Steps)->Unit(benchmark::kMillisecond);

void BM_BaselineLibrarySpace1000Boxes600Steps(benchmark::State& state) {
    double total = 0;
    double restingHeight = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cpSpace* space = cpSpaceNew();
        cpSpaceSetGravity(space, cpv(0, -98));
        cpShape* floor = cpSegmentShapeNew(cpSpaceGetStaticBody(space), cpv(-1000, 0), cpv(2000, 0), kFloorBorder);
        cpShapeSetElasticity(floor, kElasticity);
        cpShapeSetFriction(floor, kFriction);
        cpSpaceAddShape(space, floor);
        std::vector<cpBody*> bodies;
        std::vector<cpShape*> shapes{floor};
        const cpFloat mass = kDensity * kSide * kSide;
        for (int i = 0; i < kBoxes; ++i) {
            cpBody* body = cpSpaceAddBody(space, cpBodyNew(mass, cpMomentForBox(mass, kSide, kSide)));
            cpBodySetPosition(body, boxPosition(i));
            // The corners in the order the engine's box gives them: the pile settles the same way.
            const cpFloat half = kSide / 2;
            const cpVect corners[4] = {cpv(-half, -half), cpv(-half, half), cpv(half, half), cpv(half, -half)};
            cpShape* shape = cpSpaceAddShape(space, cpPolyShapeNew(body, 4, corners, cpTransformIdentity, 0));
            cpShapeSetElasticity(shape, kElasticity);
            cpShapeSetFriction(shape, kFriction);
            bodies.push_back(body);
            shapes.push_back(shape);
        }
        state.ResumeTiming();
        total += timeSteps([space] { cpSpaceStep(space, kStep); });
        state.PauseTiming();
        restingHeight = cpBodyGetPosition(bodies.front()).y;
        for (cpShape* shape : shapes) {
            cpSpaceRemoveShape(space, shape);
            cpShapeFree(shape);
        }
        for (cpBody* body : bodies) {
            cpSpaceRemoveBody(space, body);
            cpBodyFree(body);
        }
        cpSpaceFree(space);
        state.ResumeTiming();
    }
    secondsPerStep[1] = total / (static_cast<double>(state.iterations()) * kSteps);
    state.counters["us_per_step"] = secondsPerStep[1] * 1e6;
    state.counters["first_box_y"] = restingHeight;
}
BENCHMARK(BM_BaselineLibrarySpace1000Boxes600Steps)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (secondsPerStep[0] > 0 && secondsPerStep[1] > 0)
        std::printf("time per step: engine %.1f us, library %.1f us, engine / library %.2f\n", secondsPerStep[0] * 1e6,
                    secondsPerStep[1] * 1e6, secondsPerStep[0] / secondsPerStep[1]);
    return 0;
}
