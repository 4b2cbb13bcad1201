// Large batches of the rasteriser split into row bands on a small pool of worker threads. Every
// band takes every primitive in order, restricted to its rows, so the bytes match a serial fill.
#include <pthread.h>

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
// Bounding-box pixels below which a batch fills on the calling thread.
constexpr std::int64_t kBandParallelPixels = 4096;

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

    // False when the pool has no workers or serves another draw; the caller then fills alone.
    bool run(const BandJob& job) {
        std::unique_lock<std::mutex> submit(submit_, std::try_to_lock);
        if (!submit.owns_lock() || workers_ == 0) return false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = job;
            nextBand_.store(0, std::memory_order_relaxed);
            finished_ = 0;
            ++generation_;
        }
        wake_.notify_all();
        fillBands(job);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return finished_ == workers_; });
        return true;
    }

private:
    static BandPool* create() {
        void* memory = platform::crtAllocate(sizeof(BandPool));
        BandPool* pool = new (memory) BandPool();
        const unsigned cores = std::thread::hardware_concurrency();
        const int wanted = cores > 1 ? static_cast<int>(cores) - 1 : 0;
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

    static void* workerMain(void* self) {
        static_cast<BandPool*>(self)->work();
        return nullptr;
    }

    void work() {
        // Workers start before the first job (generation 0), however late they run.
        std::uint64_t seen = 0;
        for (;;) {
            BandJob job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return generation_ != seen; });
                seen = generation_;
                job = job_;
            }
            fillBands(job);
            std::lock_guard<std::mutex> lock(mutex_);
            if (++finished_ == workers_) done_.notify_one();
        }
    }

    void fillBands(const BandJob& job) {
        for (;;) {
            const int band = nextBand_.fetch_add(1, std::memory_order_relaxed);
            if (band >= job.bands) return;
            const int top = job.top + band * kBandRows;
            const int bottom = top + kBandRows < job.bottom ? top + kBandRows : job.bottom;
            rasterFillItems(*job.ctx, job.items, job.count, top, bottom);
        }
    }

    std::mutex submit_;  // one job at a time
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::uint64_t generation_ = 0;
    BandJob job_;
    std::atomic<int> nextBand_{0};
    int finished_ = 0;
    int workers_ = 0;
};

std::atomic<bool> bandAllowed{true};

}  // namespace

void rasterAllowBands(bool allow) { bandAllowed.store(allow, std::memory_order_relaxed); }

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
    if (pixels >= kBandParallelPixels && bands >= 2 &&
        bandAllowed.load(std::memory_order_relaxed) &&
        BandPool::instance()->run(BandJob{&ctx, items, count, top, bottom, bands}))
        return;
    rasterFillItems(ctx, items, count, ctx.top, ctx.bottom);
}

}  // namespace d3d9::raster::detail
