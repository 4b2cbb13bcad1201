// The engine heap against the C runtime's malloc on one mixed allocate/free workload, alone and
// from four threads at once, and the debug fills against a plain memset of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "bench_pairs.h"
#include "app/framework/framework.h"

namespace {

constexpr int kSlots = 4096;
constexpr int kOperations = 100000;
constexpr int kThreads = 4;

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

// One pass of the workload over the caller's slots, starting 'offset' steps in; all slots are
// empty again at the end.
template <class Alloc, class Free>
void pass(std::vector<void*>& slots, int offset, Alloc& alloc, Free& release) {
    const Workload& w = workload();
    for (int n = 0; n < kOperations; ++n) {
        const int i = (n + offset) % kOperations;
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

template <class Alloc, class Free>
void run(benchmark::State& state, Alloc alloc, Free release) {
    workload();
    std::vector<void*> slots(kSlots, nullptr);
    for (auto _ : state) pass(slots, 0, alloc, release);
    state.SetItemsProcessed(state.iterations() * kOperations);
}

// kThreads threads, each with its own slots and its own place in the sequence, on one
// allocator.
template <class Alloc, class Free>
void runThreads(benchmark::State& state, Alloc alloc, Free release) {
    workload();
    std::vector<std::vector<void*>> slots(kThreads, std::vector<void*>(kSlots, nullptr));
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back(
                [&, t] { pass(slots[t], t * (kOperations / kThreads), alloc, release); });
        }
        for (std::thread& thread : threads) thread.join();
    }
    state.SetItemsProcessed(state.iterations() * kOperations * kThreads);
}

constexpr mgfx::S_ALLOCATION_INFO kInfo{mgfx::ALLOC_TAG_OBJECT, 0};

// Runs 'body' on the main heap of a set-up framework with the fill switch as given.
template <class Body>
void onEngineHeap(benchmark::State& state, bool fill, Body body) {
    vantor::VNFramework framework;
    if (!framework.initializeMemory()) {
        state.SkipWithError("heaps could not be set up");
        return;
    }
    vantor::heapDebugSwitches().fill = fill;
    body(framework.getMainAllocator());
    vantor::heapDebugSwitches().fill = true;
}

void engineHeap(benchmark::State& state, bool fill) {
    onEngineHeap(state, fill, [&](vantor::VNMemoryAllocator* heap) {
        run(state, [&](std::size_t n) { return heap->allocate(n, &kInfo); },
            [&](void* p) { heap->free(p); });
    });
}

void BM_EngineHeap(benchmark::State& state) { engineHeap(state, false); }
void BM_EngineHeapWithFills(benchmark::State& state) { engineHeap(state, true); }
void BM_Malloc(benchmark::State& state) {
    run(state, [](std::size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

// Fills off; the caller writes the bytes the fills would: the usable size of each new block
// and of each block about to be freed.
void BM_EngineHeapThenMemset(benchmark::State& state) {
    onEngineHeap(state, false, [&](vantor::VNMemoryAllocator* heap) {
        run(state,
            [&](std::size_t n) {
                void* p = heap->allocate(n, &kInfo);
                if (p) std::memset(p, 0xAB, heap->getBlockSize(p));
                return p;
            },
            [&](void* p) {
                if (p) std::memset(p, 0xCD, heap->getBlockSize(p));
                heap->free(p);
            });
    });
}

void BM_EngineHeapThreads(benchmark::State& state) {
    onEngineHeap(state, false, [&](vantor::VNMemoryAllocator* heap) {
        runThreads(state, [heap](std::size_t n) { return heap->allocate(n, &kInfo); },
                   [heap](void* p) { heap->free(p); });
    });
}
void BM_MallocThreads(benchmark::State& state) {
    runThreads(state, [](std::size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

BENCHMARK(BM_EngineHeap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineHeapWithFills)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Malloc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineHeapThenMemset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineHeapThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MallocThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
Z64_BENCH_PAIR("engine heap vs malloc", "BM_EngineHeap", "BM_Malloc");
Z64_BENCH_PAIR("engine heap with fills vs malloc", "BM_EngineHeapWithFills", "BM_Malloc");
Z64_BENCH_PAIR("engine heap with fills vs fills off plus memset of the same bytes",
               "BM_EngineHeapWithFills", "BM_EngineHeapThenMemset");
Z64_BENCH_PAIR("engine heap vs malloc, 4 threads", "BM_EngineHeapThreads/real_time",
               "BM_MallocThreads/real_time");

}  // namespace
