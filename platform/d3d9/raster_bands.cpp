// Large batches of the rasteriser split into row bands on a small pool of worker threads. Every
// band takes every primitive in order, restricted to its rows, so the bytes match a serial fill.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

#include "platform/crt/crt_alloc.h"
#include "platform/d3d9/raster_setup.h"

namespace d3d9::raster::detail {

namespace {

constexpr int kBandMaxWorkers = 7;
constexpr int kBandRows = 8;
// Bounding-box pixels below which a batch fills on the calling thread, and per worker woken:
// waking a worker costs about as much as filling some thousands of pixels through the per-pixel
// path, or some tens of thousands through the span path.
constexpr std::int64_t kBandParallelPixels = 4096;
constexpr std::int64_t kBandPixelsPerWorker = 512;
constexpr std::int64_t kBandSpanParallelPixels = 65536;
constexpr std::int64_t kBandSpanPixelsPerWorker = 16384;

struct BandJob {
    const RasterContext* ctx = nullptr;
    const RasterItem* items = nullptr;
    std::size_t count = 0;
    int top = 0, bottom = 0;  // the rows the items reach
    int bands = 0;
};

// Made once in C-runtime memory and never destroyed: its workers wait until the process ends.
class BandPool {
public:
    static BandPool* instance() {
        static BandPool* pool = create();
        return pool;
    }

    // Fills the job's bands with up to `helpers` workers beside the calling thread. False when
    // the pool has no workers or serves another draw; the caller then fills alone.
    bool run(const BandJob& job, int helpers) {
        std::unique_lock<std::mutex> submit(submit_, std::try_to_lock);
        if (!submit.owns_lock() || workers_ == 0) return false;
        std::uint32_t generation;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = job;
            generation = ++generation_;
            ticket_.store(std::uint64_t{generation} << 32, std::memory_order_relaxed);
            completed_.store(0, std::memory_order_relaxed);
        }
        for (int i = 0; i < helpers; ++i) wake_.notify_one();
        fillBands(job, generation);
        // Bands a worker took are finished before the job's memory goes; a worker that wakes
        // later finds no band of this job left.
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return completed_.load(std::memory_order_acquire) == job.bands; });
        return true;
    }

private:
    static BandPool* create() {
        void* memory = platform::crtAllocate(sizeof(BandPool));
        BandPool* pool = new (memory) BandPool();
        const int cores = usableCores();
        const int wanted = cores > 1 ? cores - 1 : 0;
        for (int i = 0; i < wanted && i < kBandMaxWorkers; ++i) {
            pthread_attr_t attr;
            if (pthread_attr_init(&attr) != 0) break;
            pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
            pthread_t thread;
            // Counted before the worker starts, so that a job never waits for one that is missing.
            std::unique_lock<std::mutex> lock(pool->mutex_);
            const bool started = pthread_create(&thread, &attr, &BandPool::workerMain, pool) == 0;
            if (started) ++pool->workers_;
            lock.unlock();
            pthread_attr_destroy(&attr);
            if (!started) break;
        }
        return pool;
    }

    // The cores this process may run on (a process pinned to a few cores gets no more workers
    // than they can run), else the machine's.
    static int usableCores() {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0) {
            const int count = CPU_COUNT(&set);
            if (count > 0) return count;
        }
        return static_cast<int>(std::thread::hardware_concurrency());
    }

    static void* workerMain(void* self) {
        static_cast<BandPool*>(self)->work();
        return nullptr;
    }

    void work() {
        // Workers start before the first job (generation 0), however late they run.
        std::uint32_t seen = 0;
        for (;;) {
            BandJob job;
            std::uint32_t generation;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return generation_ != seen; });
                seen = generation = generation_;
                job = job_;
            }
            fillBands(job, generation);
        }
    }

    // Takes bands of job `generation` until none is left, then counts them done.
    void fillBands(const BandJob& job, std::uint32_t generation) {
        int filled = 0;
        std::uint64_t ticket = ticket_.load(std::memory_order_relaxed);
        for (;;) {
            if ((ticket >> 32) != generation) break;
            const auto band = static_cast<int>(ticket & 0xFFFFFFFFu);
            if (band >= job.bands) break;
            if (!ticket_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_relaxed))
                continue;
            const int top = job.top + band * kBandRows;
            const int bottom = top + kBandRows < job.bottom ? top + kBandRows : job.bottom;
            rasterFillItems(*job.ctx, job.items, job.count, top, bottom);
            ++filled;
            ticket = ticket_.load(std::memory_order_relaxed);
        }
        if (filled == 0) return;
        if (completed_.fetch_add(filled, std::memory_order_acq_rel) + filled == job.bands) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_one();
        }
    }

    std::mutex submit_;  // one job at a time
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::uint32_t generation_ = 0;  // the job's number
    BandJob job_;
    // The job's generation (high half) and its next band (low half).
    std::atomic<std::uint64_t> ticket_{0};
    std::atomic<int> completed_{0};  // bands of the job filled
    int workers_ = 0;
};

std::atomic<bool> bandAllowed{true};

}  // namespace

void rasterFillParallel(const RasterContext& ctx, const RasterItem* items, std::size_t count) {
    std::int64_t pixels = 0;
    int top = ctx.bottom, bottom = ctx.top;
    for (std::size_t i = 0; i < count; ++i) {
        const RasterItem& it = items[i];
        if (it.maxX < it.minX || it.maxY < it.minY) continue;
        pixels += static_cast<std::int64_t>(it.maxX - it.minX + 1) * (it.maxY - it.minY + 1);
        top = std::min(top, it.minY);
        bottom = std::max(bottom, it.maxY + 1);
    }
    if (top >= bottom) return;
    const int bands = (bottom - top + kBandRows - 1) / kBandRows;
    const bool spans = ctx.spans != nullptr;
    const std::int64_t perWorker = spans ? kBandSpanPixelsPerWorker : kBandPixelsPerWorker;
    const int helpers = static_cast<int>(std::min<std::int64_t>(
        {bands - 1, std::max<std::int64_t>(1, pixels / perWorker), kBandMaxWorkers}));
    if (pixels >= (spans ? kBandSpanParallelPixels : kBandParallelPixels) && bands >= 2 &&
        bandAllowed.load(std::memory_order_relaxed) &&
        BandPool::instance()->run(BandJob{&ctx, items, count, top, bottom, bands}, helpers))
        return;
    rasterFillItems(ctx, items, count, ctx.top, ctx.bottom);
}

}  // namespace d3d9::raster::detail

namespace d3d9::raster {

void setWorkerThreads(bool on) { detail::bandAllowed.store(on, std::memory_order_relaxed); }

}  // namespace d3d9::raster
