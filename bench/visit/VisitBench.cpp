// Visiting a tree of 10,000 nodes: clean (no dirty flags), all dirty, and a reorder with its
// sort; beside a baseline that walks the same tree multiplying plain matrices. And building a
// chain as deep as a tree may be, top down and bottom up.
#include <benchmark/benchmark.h>

#include <vector>

#include "2d/node/Node.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"

namespace {

constexpr int kVisitFanOut = 100;  // 100 parents of 99 children each, under one root: 10,000 nodes

struct VisitTree {
    ge::Node* root = nullptr;
    std::vector<ge::Node*> nodes;

    VisitTree() {
        ge::Director::getInstance();
        root = ge::Node::create();
        root->retain();
        nodes.push_back(root);
        for (int i = 0; i < kVisitFanOut; ++i) {
            ge::Node* parent = ge::Node::create();
            parent->setPosition(ge::Vec2(static_cast<float>(i), 1));
            root->addChild(parent, i % 3 - 1);
            nodes.push_back(parent);
            for (int j = 0; j < kVisitFanOut - 1; ++j) {
                ge::Node* child = ge::Node::create();
                child->setPosition(ge::Vec2(static_cast<float>(j), 2));
                child->setRotation(static_cast<float>(j));
                parent->addChild(child, j % 5 - 2);
                nodes.push_back(child);
            }
        }
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        root->visit(nullptr, ge::Mat4::IDENTITY, 0);
    }
    ~VisitTree() { root->release(); }
};

void BM_VisitClean(benchmark::State& state) {
    VisitTree tree;
    for (auto _ : state) {
        tree.root->visit(nullptr, ge::Mat4::IDENTITY, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.nodes.size()));
}
BENCHMARK(BM_VisitClean)->Unit(benchmark::kMicrosecond);

void BM_VisitAllDirty(benchmark::State& state) {
    VisitTree tree;
    float x = 0;
    for (auto _ : state) {
        x += 1;
        for (ge::Node* n : tree.nodes) n->setPositionX(x);
        tree.root->visit(nullptr, ge::Mat4::IDENTITY, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.nodes.size()));
}
BENCHMARK(BM_VisitAllDirty)->Unit(benchmark::kMicrosecond);

void BM_ReorderAndSort(benchmark::State& state) {
    VisitTree tree;
    int z = 0;
    for (auto _ : state) {
        ++z;
        for (ge::Node* parent : tree.root->getChildren()) {
            ge::Node* first = parent->getChildren().at(0);
            first->setLocalZOrder(z % 7 - 3);
        }
        tree.root->visit(nullptr, ge::Mat4::IDENTITY, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.nodes.size()));
}
BENCHMARK(BM_ReorderAndSort)->Unit(benchmark::kMicrosecond);

// The same shape of walk with one matrix product per node and nothing else.
void BM_VisitBaseline(benchmark::State& state) {
    std::vector<std::vector<ge::Mat4>> locals(kVisitFanOut, std::vector<ge::Mat4>(kVisitFanOut - 1));
    std::vector<ge::Mat4> parents(kVisitFanOut);
    for (int i = 0; i < kVisitFanOut; ++i) {
        ge::Mat4::createTranslation(static_cast<float>(i), 1, 0, &parents[static_cast<size_t>(i)]);
        for (int j = 0; j < kVisitFanOut - 1; ++j) {
            ge::Mat4::createRotationZ(static_cast<float>(j), &locals[static_cast<size_t>(i)][static_cast<size_t>(j)]);
        }
    }
    ge::Mat4 out;
    for (auto _ : state) {
        for (int i = 0; i < kVisitFanOut; ++i) {
            const ge::Mat4 p = ge::Mat4::IDENTITY * parents[static_cast<size_t>(i)];
            for (const ge::Mat4& local : locals[static_cast<size_t>(i)]) {
                out = p * local;
                benchmark::DoNotOptimize(out);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kVisitFanOut * kVisitFanOut);
}
BENCHMARK(BM_VisitBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

// A chain of the deepest tree's levels; top down each add goes under the deepest node, bottom up
// each add puts the chain under a new node.
void BM_DeepChainBuilt(benchmark::State& state) {
    ge::Director::getInstance();
    const bool topDown = state.range(0) == 0;
    for (auto _ : state) {
        ge::Node* root = ge::Node::create();
        root->retain();
        ge::Node* end = root;
        for (int i = 1; i < ge::Node::kMaxTreeDepth; ++i) {
            ge::Node* next = ge::Node::create();
            if (topDown) {
                end->addChild(next);
                end = next;
            } else {
                next->retain();
                next->addChild(root);
                root->release();
                root = next;
            }
        }
        state.PauseTiming();
        // Taken apart link by link: a release from the top would recurse as deep as the chain.
        std::vector<ge::Node*> links{root};
        while (!links.back()->getChildren().empty()) links.push_back(links.back()->getChildren().at(0));
        for (ge::Node* link : links) link->retain();
        for (auto link = links.rbegin(); link != links.rend(); ++link) (*link)->removeAllChildrenWithCleanup(false);
        for (ge::Node* link : links) link->release();
        root->release();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ge::Node::kMaxTreeDepth);
}
BENCHMARK(BM_DeepChainBuilt)->Arg(0)->Arg(1)->ArgName("bottomUp")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
