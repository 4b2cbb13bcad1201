// The background runner's table, its advance and the worker it drives.
#include "system/files/background_runner.h"

#include <array>
#include <atomic>
#include <memory>

#include "app/memory/worker_thread.h"
#include "system/files/files_internal.h"
#include "system/fs/handle_call.h"
#include "system/mgfx/system.h"

namespace vantor {
namespace {

// Runs queued functions one after another on a single worker thread, while the callers' side does
// all the bookkeeping. A submit puts a job in the table; advance() publishes it through the atomic
// current pointer and kicks the worker, and a later advance() that finds the worker idle files the
// job as finished. Nothing moves on by itself: the next queued job waits until some call advances
// the table. The busy flag means that work was handed over and its end has not been noticed yet,
// so it can stay set after the worker has gone idle.
constexpr int kPriorityBelowNormal = 2;
constexpr unsigned kStackBytes = 0x10000;

struct Runner {
    std::array<BackgroundSlot, kBackgroundSlots> table{};
    // Atomic because the worker loads it without taking the lock. It keeps its value after the job
    // ends, which is how advance() knows what to collect.
    std::atomic<BackgroundJob> current{nullptr};
    bool busy = false;
    // Set by a reset during a job; while it is set, advance() starts nothing.
    bool cancelled = false;
    bool resetMark = false;
    mgfx::CDX9CriticalSection* lock = nullptr;
    std::unique_ptr<VNWorkerThread> worker;
};

Runner g_runner;

// Scoped lock for the public operations. advance() and slotOf() do not lock, so their callers must
// hold one of these. With no lock created, before init or after shutdown, it does nothing.
class Hold {
public:
    Hold() {
        if (g_runner.lock != nullptr) g_runner.lock->enter();
    }
    ~Hold() {
        if (g_runner.lock != nullptr) g_runner.lock->leave();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

// Runs on the worker. The pointer is loaded once and then tested and called from that copy, so a
// reset that stores null in between cannot lead to a call through null.
void runCurrent() {
    if (BackgroundJob job = g_runner.current.load()) job();
}

bool workerIdle() { return g_runner.worker == nullptr || g_runner.worker->isIdle(); }

void kick() {
    if (g_runner.worker != nullptr) g_runner.worker->kick();
}

// The null test keeps a null job from matching a free slot. A job with both a queued and a
// finished slot is found as queued, because queued slots come first.
BackgroundSlot* slotOf(BackgroundJob job) {
    for (BackgroundSlot& slot : g_runner.table) {
        if (slot.job != nullptr && slot.job == job) return &slot;
    }
    return nullptr;
}

// Collects an ended job and hands the next queued one to the worker; the caller holds the lock.
void advance() {
    Runner& r = g_runner;
    if (r.busy) {
        if (!workerIdle()) return;
        // Cleared before the cancelled test below, so a reset runner stops being busy once its old
        // job has ended.
        r.busy = false;
        r.resetMark = false;
    }
    if (r.cancelled) return;
    if (BackgroundJob ended = r.current.load()) {
        std::array<BackgroundSlot, kBackgroundSlots> queued{}, finished{};
        int queuedCount = 0, finishedCount = 0, freeCount = 0;
        for (const BackgroundSlot& slot : r.table) {
            // A job started by runBackgroundJobNow has no running slot, so it matches nothing here
            // and only current is cleared.
            if (slot.job == ended && slot.state == BACKGROUND_RUNNING) {
                finished[finishedCount++] = {BACKGROUND_FINISHED, slot.job};
            } else if (slot.job != nullptr && slot.state == BACKGROUND_QUEUED) {
                queued[queuedCount++] = slot;
            } else if (slot.job != nullptr && slot.state == BACKGROUND_FINISHED) {
                finished[finishedCount++] = slot;
            } else {
                ++freeCount;
            }
        }
        // Each slot went into exactly one group, so the three loops refill all eight. Finished
        // slots are written in reverse: the job just ended is scanned first and lands in slot 7.
        // With A, B and C run in turn, the tail reads A, then A B, then B A C.
        int at = 0;
        for (int i = 0; i < queuedCount; ++i) r.table[at++] = queued[i];
        for (int i = 0; i < freeCount; ++i) r.table[at++] = {BACKGROUND_FREE, nullptr};
        for (int i = finishedCount - 1; i >= 0; --i) r.table[at++] = finished[i];
        r.current.store(nullptr);
    }
    BackgroundSlot& first = r.table[0];
    // Looking at slot 0 is enough, since both the rebuild above and a removal keep queued jobs
    // packed at the front.
    if (first.job != nullptr && first.state == BACKGROUND_QUEUED) {
        r.busy = true;
        r.resetMark = false;
        r.cancelled = false;
        // Must be stored before the kick, or the woken worker could load an old pointer or null.
        r.current.store(first.job);
        first.state = BACKGROUND_RUNNING;
        kick();
    }
}

}  // namespace

bool initBackgroundRunner() {
    Runner& r = g_runner;
    // A repeated call succeeds and leaves the table and its jobs as they are.
    if (r.worker != nullptr) return true;
    mgfx::CDX9System* system = mgfx::getSystem();
    if (system == nullptr) return false;
    r.lock = mgfx::createCriticalSection(system);
    if (r.lock == nullptr) return false;
    r.table = {};
    r.current.store(nullptr);
    r.busy = r.cancelled = r.resetMark = false;
    auto worker = std::make_unique<VNWorkerThread>();
    if (!worker->start(&runCurrent, "mainBR", 1, kPriorityBelowNormal, kStackBytes)) {
        mgfx::safeRelease(r.lock);
        return false;
    }
    // Published only after a successful start, so the helpers never meet a worker that is not
    // running.
    r.worker = std::move(worker);
    return true;
}

// Takes no Hold, because the lock itself is released here and the guard would try to leave it
// afterwards. The worker is stopped first, so no job is running when the state is cleared.
void shutdownBackgroundRunner() {
    Runner& r = g_runner;
    if (r.worker != nullptr) {
        r.worker->stop();
        r.worker.reset();
    }
    mgfx::safeRelease(r.lock);
    r.table = {};
    r.current.store(nullptr);
    r.busy = r.cancelled = r.resetMark = false;
}

void submitBackgroundJob(BackgroundJob job) {
    Hold hold;
    // Lifts the hold left by a reset, even when the job is null; a null submit otherwise acts like
    // a pump.
    g_runner.cancelled = false;
    g_runner.resetMark = false;
    if (job != nullptr) {
        for (BackgroundSlot& slot : g_runner.table) {
            // Free slots normally precede finished ones, so a finished job reaches a free slot
            // first and is queued again.
            if (slot.job == job) break;
            if (slot.job == nullptr) {
                slot = {BACKGROUND_QUEUED, job};
                break;
            }
        }
    }
    advance();
}

void pumpBackgroundJobs() {
    Hold hold;
    advance();
}

bool isBackgroundJobInState(BackgroundJob job, int state) {
    Hold hold;
    advance();
    const BackgroundSlot* slot = slotOf(job);
    return slot != nullptr && slot->state == state;
}

int getBackgroundJobState(BackgroundJob job) {
    Hold hold;
    const BackgroundSlot* slot = slotOf(job);
    return slot != nullptr ? slot->state : BACKGROUND_FREE;
}

bool hasBackgroundJob(BackgroundJob job) {
    Hold hold;
    return slotOf(job) != nullptr;
}

void removeBackgroundJob(BackgroundJob job) {
    Hold hold;
    auto& table = g_runner.table;
    for (int i = 0; i < kBackgroundSlots; ++i) {
        if (table[i].job == nullptr || table[i].job != job) continue;
        // The worker still has this job, and advance() needs its slot to record the end.
        if (table[i].state == BACKGROUND_RUNNING) return;
        // Closing the gap keeps the queued jobs contiguous from the front.
        for (int j = i; j + 1 < kBackgroundSlots; ++j) table[j] = table[j + 1];
        table[kBackgroundSlots - 1] = {BACKGROUND_FREE, nullptr};
        return;
    }
}

int countBackgroundJobs() {
    Hold hold;
    int count = 0;
    for (const BackgroundSlot& slot : g_runner.table) count += slot.job != nullptr ? 1 : 0;
    return count;
}

void runBackgroundJobNow(BackgroundJob job) {
    Hold hold;
    Runner& r = g_runner;
    if (r.busy) return;
    // Setting busy also keeps advance() from starting a queued job until this one has ended.
    r.busy = true;
    r.resetMark = false;
    r.cancelled = false;
    r.current.store(job);
    kick();
}

bool finishBackgroundJob(bool wait) {
    Runner& r = g_runner;
    {
        // The lock is held only for the test, so the wait below does not block other callers for
        // the length of a job.
        Hold hold;
        if (!r.busy) return true;
    }
    if (wait) {
        if (r.worker != nullptr) r.worker->waitIdle();
    } else if (!workerIdle()) {
        return false;
    }
    Hold hold;
    // Only busy is settled here. current stays set, so the job's slot reads running until the next
    // advance collects it.
    r.busy = false;
    r.resetMark = false;
    return true;
}

void resetBackgroundRunner() {
    Hold hold;
    Runner& r = g_runner;
    if (r.busy) {
        r.resetMark = true;
        r.cancelled = true;
    }
    // A worker that has not loaded the pointer yet will run nothing; one that has loaded it runs
    // the job to its end, and advance() then finds nothing to collect.
    r.current.store(nullptr);
    r.table = {};
}

bool isBackgroundBusy() {
    Hold hold;
    return g_runner.busy;
}

bool wasBackgroundReset() {
    Hold hold;
    return g_runner.resetMark;
}

BackgroundSlot getBackgroundSlot(int index) {
    Hold hold;
    if (index < 0 || index >= kBackgroundSlots) return {BACKGROUND_FREE, nullptr};
    return g_runner.table[static_cast<std::size_t>(index)];
}

void* readFileRegion(mgfx::FileHandle* handle, void* buffer, std::uint64_t offset,
                     std::uint32_t size, const char* path) {
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    if (fs == nullptr || handle == nullptr || buffer == nullptr) return buffer;
    // The caller's handle is written only after a successful open, so a failed one leaves it 0 and
    // the next call tries again.
    if (*handle == 0) {
        mgfx::FileHandle opened = 0;
        if (path == nullptr || fs->open(path, mgfx::FS_OPEN_READ, 2, &opened, 0, false) != 0) {
            return buffer;
        }
        *handle = opened;
    }
    mgfx::FileHandle region = 0;
    if (fs->openRegion(*handle, offset, size, mgfx::FS_OPEN_READ, 2, &region) != 0) return buffer;
    std::uint64_t count = 0;
    fs->read(region, buffer, size, &count, false);
    fs->close(&region, false);
    return buffer;
}

}  // namespace vantor
