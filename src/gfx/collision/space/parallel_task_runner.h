// A batch of fixed-size jobs run serially, on OpenMP workers or as chunk tasks of a task queue,
// then read back in job order.
//
// push copies a job's record into contiguous storage (tag 17, 16-byte aligned, records first and
// one function pointer per slot after them) and may be called from several threads. A run calls
// function k with record k for every job; a job touches only its own record. Every run form
// holds the runner's spin lock until all jobs have returned, so push, next, resetCursor and
// clear wait for it. The finished count is 0 during a run and the job count after it; next
// answers null until then. Without OpenMP the parallel form runs its loop on the calling thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "gfx/collision/world/collision_proxy.h"
#include "system/mgfx/system.h"

namespace mgfx {

class IMemoryAllocator;
struct S_COLLISION_SPACE_DESC;

// Reads the input part of its record and writes the output part.
using ParallelJobFunction = void (*)(void* record);

// What push copies in, and how the storage grows when it is full.
struct SParallelJobDesc {
    const void* record;
    ParallelJobFunction function;
    std::uint32_t kindA;  // shape kinds of the pair, informational
    std::uint32_t kindB;
    std::uint32_t initialCapacity;
    std::uint32_t growth;
};

// Runs 'count' consecutive jobs of a batch in order.
class CJobChunkTask : public IStandardTask {
public:
    CJobChunkTask(std::uint32_t count, std::uint8_t* firstRecord, std::uint32_t recordSize,
                  ParallelJobFunction* firstFunction)
        : m_count(count),
          m_firstRecord(firstRecord),
          m_recordSize(recordSize),
          m_firstFunction(firstFunction) {}
    void run() override;

    std::uint32_t jobCount() const { return m_count; }
    const std::uint8_t* firstRecord() const { return m_firstRecord; }

private:
    std::uint32_t m_count;
    std::uint8_t* m_firstRecord;
    std::uint32_t m_recordSize;
    ParallelJobFunction* m_firstFunction;
};

class CParallelTaskRunner {
public:
    static constexpr std::int32_t kAllocationTag = 17;
    static constexpr std::uint32_t kMaxQueueTasks = 12;

    CParallelTaskRunner() = default;
    ~CParallelTaskRunner() { release(); }
    CParallelTaskRunner(const CParallelTaskRunner&) = delete;
    CParallelTaskRunner& operator=(const CParallelTaskRunner&) = delete;

    // Keeps the allocator; the thread count becomes the processor count. Settings are unread.
    bool initialize(IMemoryAllocator* allocator, const S_COLLISION_SPACE_DESC* settings);
    // Bytes a record; set before the first push (false, and no change, once storage exists).
    bool setRecordSize(std::uint32_t size);

    // Copies the job in, growing to initialCapacity x factor (then by its growth) when full.
    // False, the runner unchanged, when the storage cannot grow or the job has no function
    // (or no record while records have a size).
    bool push(const SParallelJobDesc& job, float factor);
    // Capacity for at least one more job: from initial (or growth when larger) on an empty
    // runner, in steps of growth; a growth of 0 grows to exactly the count needed. push calls
    // it under the lock; a direct call must not race a push.
    bool grow(std::uint32_t initial, std::uint32_t growth);

    void runSerial();
    void runParallel();
    // At most 12 chunk tasks of ceil(n / 12) jobs each; serially when the tasks cannot be
    // allocated or there is no queue.
    void runOnQueue(IStandardTaskQueue* queue);

    // The record at the cursor, advancing it; null before a run has finished or at the end.
    void* next();
    void resetCursor();
    // Job count and finished count 0; storage and capacity are kept.
    void clear();
    // Frees the storage; every count 0.
    void release();

    std::uint32_t jobCount() const { return m_jobCount.load(std::memory_order_acquire); }
    std::uint32_t finishedCount() const { return m_finished.load(std::memory_order_acquire); }
    std::uint32_t cursor() const { return m_cursor; }
    std::uint32_t recordSize() const { return m_recordSize; }
    std::uint32_t capacity() const { return m_capacity; }
    std::uint32_t threadCount() const { return m_threadCount; }
    // Record and function of slot i; null past the capacity.
    const void* recordAt(std::uint32_t i) const;
    ParallelJobFunction functionAt(std::uint32_t i) const;

private:
    std::uint8_t* recordSlot(std::uint32_t i) const {
        return m_records + std::size_t{i} * m_recordSize;
    }
    // Calls every job in order on this thread; the lock is held by the caller.
    void runJobsSerially();

    std::atomic<std::uint32_t> m_jobCount{0};
    std::atomic<std::uint32_t> m_finished{0};
    std::uint32_t m_cursor = 0;
    std::uint32_t m_recordSize = 0;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_threadCount = 1;
    ParallelJobFunction* m_functions = nullptr;
    std::uint8_t* m_records = nullptr;  // the block: records, then the function array
    IMemoryAllocator* m_allocator = nullptr;
    mutable CCollisionSpinLock m_lock;
};

}  // namespace mgfx
