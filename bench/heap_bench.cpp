// The engine heap against the C runtime's malloc on one mixed allocate/free workload.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench_pairs.h"
#include "app/framework/framework.h"

namespace {

constexpr int kSlots = 4096;
constexpr int kOperations = 100000;

// A fixed sequence: each step frees a slot (when full) and refills it with a new size.
struct Workload {
    std::vector<int> slot;
    std::vector<std::size_t> size;
    Workload() {
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> pick(0, kSlots - 1);
        std::discrete_distribution<int> kind({70, 25, 5});
        for (int i = 0; i < kOperations; ++i) {
            slot.push_back(pick(random));
            switch (kind(random)) {
                case 0: size.push_back(16 + random() % 240); break;
                case 1: size.push_back(256 + random() % 3840); break;
                default: size.push_back(4096 + random() % 60000); break;
            }
        }
    }
};

const Workload& workload() {
    static Workload w;
    return w;
}

template <class Alloc, class Free>
void run(benchmark::State& state, Alloc alloc, Free release) {
    const Workload& w = workload();
    std::vector<void*> slots(kSlots, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < kOperations; ++i) {
            void*& s = slots[w.slot[i]];
            release(s);
            s = alloc(w.size[i]);
            if (s) static_cast<char*>(s)[0] = 1;
        }
        for (void*& s : slots) {
            release(s);
            s = nullptr;
        }
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
}

void engineHeap(benchmark::State& state, bool fill) {
    vantor::VNFramework framework;
    if (!framework.initializeMemory()) {
        state.SkipWithError("heaps could not be set up");
        return;
    }
    vantor::heapDebugSwitches().fill = fill;
    vantor::VNMemoryAllocator* heap = framework.getMainAllocator();
    constexpr mgfx::S_ALLOCATION_INFO info{mgfx::ALLOC_TAG_OBJECT, 0};
    run(state, [&](std::size_t n) { return heap->allocate(n, &info); },
        [&](void* p) { heap->free(p); });
    vantor::heapDebugSwitches().fill = true;
}

void BM_EngineHeap(benchmark::State& state) { engineHeap(state, false); }
void BM_EngineHeapWithFills(benchmark::State& state) { engineHeap(state, true); }
void BM_Malloc(benchmark::State& state) {
    run(state, [](std::size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

BENCHMARK(BM_EngineHeap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineHeapWithFills)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Malloc)->Unit(benchmark::kMillisecond);
Z64_BENCH_PAIR("engine heap vs malloc", "BM_EngineHeap", "BM_Malloc");
Z64_BENCH_PAIR("engine heap with fills vs malloc", "BM_EngineHeapWithFills", "BM_Malloc");

}  // namespace
