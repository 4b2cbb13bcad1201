// The job batch: storage growth, the three run forms and reading the records back.
#include "gfx/collision/space/parallel_task_runner.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "gfx/collision/world/collision_array.h"
#include "system/mgfx/allocator.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace mgfx {

namespace {

// Applies to the whole block, so the records, which start at its first byte, are the part that
// gets this alignment; the function array gets its own from runnerFunctionOffset.
constexpr std::size_t kRunnerAlignment = 16;

// Where the function array starts behind 'capacity' records.
std::size_t runnerFunctionOffset(std::uint32_t capacity, std::uint32_t recordSize) {
    // Rounds the record bytes up to the next multiple of the pointer alignment. With 8-byte
    // pointers, 3 records of 12 bytes take 36 bytes and the functions start at 40. Widening before
    // the multiplication keeps a 64-bit size from wrapping at 32 bits.
    const std::size_t bytes = std::size_t{capacity} * recordSize;
    constexpr std::size_t align = alignof(ParallelJobFunction);
    return (bytes + align - 1) / align * align;
}

// initial x factor as an unsigned count (negative and NaN give 0, huge values saturate).
std::uint32_t runnerScaledCapacity(std::uint32_t initial, float factor) {
    const double value = static_cast<double>(initial) * static_cast<double>(factor);
    // Written as a negated test because every comparison with NaN is false, so NaN leaves here
    // too. The range checks must come before the cast, which is undefined for values the integer
    // cannot hold. Fractions are cut off: 10 x 1.25 gives 12.
    if (!(value > 0.0)) return 0;
    if (value >= 4294967295.0) return UINT32_MAX;
    return static_cast<std::uint32_t>(value);
}

// Unlocks on every way out of a scope, which the early returns in push, next and the run forms
// rely on.
class CRunnerLockGuard {
public:
    explicit CRunnerLockGuard(CCollisionSpinLock& lock) : m_lock(lock) { m_lock.lock(); }
    ~CRunnerLockGuard() { m_lock.unlock(); }
    CRunnerLockGuard(const CRunnerLockGuard&) = delete;
    CRunnerLockGuard& operator=(const CRunnerLockGuard&) = delete;

private:
    CCollisionSpinLock& m_lock;
};

}  // namespace

void CJobChunkTask::run() {
    std::uint8_t* record = m_firstRecord;
    // Records and functions are parallel arrays: the record pointer moves on by the record size
    // while k indexes the functions. A count of 0 runs nothing.
    for (std::uint32_t k = 0; k < m_count; ++k, record += m_recordSize) m_firstFunction[k](record);
}

bool CParallelTaskRunner::initialize(IMemoryAllocator* allocator,
                                     const S_COLLISION_SPACE_DESC* /*settings*/) {
    m_allocator = allocator;
#ifdef _OPENMP
    m_threadCount = static_cast<std::uint32_t>(std::max(1, omp_get_num_procs()));
#else
    m_threadCount = 1;
#endif
    return true;
}

bool CParallelTaskRunner::setRecordSize(std::uint32_t size) {
    CRunnerLockGuard guard(m_lock);
    // The place of each record and of the function array follows from the record size, so changing
    // it under existing storage would misplace both. After release a new size is accepted again.
    if (m_records != nullptr && size != m_recordSize) return false;
    m_recordSize = size;
    return true;
}

bool CParallelTaskRunner::push(const SParallelJobDesc& job, float factor) {
    if (job.function == nullptr || (job.record == nullptr && m_recordSize != 0)) return false;
    CRunnerLockGuard guard(m_lock);
    const std::uint32_t k = m_jobCount.load(std::memory_order_relaxed);
    // grow is entered only when the next slot lies past the capacity. The scaled initial capacity
    // matters only for the first allocation.
    if (k >= m_capacity && !grow(runnerScaledCapacity(job.initialCapacity, factor), job.growth)) {
        return false;
    }
    m_functions[k] = job.function;
    if (m_recordSize != 0) std::memcpy(recordSlot(k), job.record, m_recordSize);
    // The count rises only once the slot is filled, so a failed growth leaves no half-written job
    // behind.
    m_jobCount.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

bool CParallelTaskRunner::grow(std::uint32_t initial, std::uint32_t growth) {
    const std::uint64_t needed = std::uint64_t{m_jobCount.load(std::memory_order_relaxed)} + 1;
    // Once storage exists, its capacity is the starting point and initial is ignored.
    std::uint64_t e = m_capacity != 0 ? m_capacity : std::max(initial, growth);
    if (e < needed) {
        if (growth == 0) {
            e = needed;
        } else {
            // Adds the smallest number of whole growth steps that reaches needed. A capacity of
            // 100 with growth 64 and 101 needed adds (1 + 63) / 64 * 64 = 64, giving 164.
            e += (needed - e + growth - 1) / growth * growth;
        }
    }
    if (e == m_capacity) return true;
    if (e > UINT32_MAX) return false;
    const auto capacity = static_cast<std::uint32_t>(e);
    const std::size_t functionOffset = runnerFunctionOffset(capacity, m_recordSize);
    const std::size_t bytes = functionOffset + std::size_t{capacity} * sizeof(ParallelJobFunction);

    IMemoryAllocator* allocator = m_allocator != nullptr ? m_allocator : getCollisionAllocator();
    if (allocator == nullptr) return false;
    const S_ALLOCATION_INFO info{kAllocationTag, 0};
    auto* block =
        static_cast<std::uint8_t*>(allocator->allocateAligned(bytes, kRunnerAlignment, &info));
    if (block == nullptr) return false;
    auto* functions = reinterpret_cast<ParallelJobFunction*>(block + functionOffset);
    if (m_records != nullptr) {
        // Two copies are needed because the function array's offset depends on the capacity and so
        // moves. The old block is freed only after both, and a failed allocation returns earlier
        // with the old storage intact.
        std::memcpy(block, m_records, std::size_t{m_capacity} * m_recordSize);
        std::memcpy(functions, m_functions, std::size_t{m_capacity} * sizeof(ParallelJobFunction));
        allocator->free(m_records);
    }
    m_allocator = allocator;
    m_records = block;
    m_functions = functions;
    m_capacity = capacity;
    return true;
}

void CParallelTaskRunner::runJobsSerially() {
    const std::uint32_t count = m_jobCount.load(std::memory_order_relaxed);
    for (std::uint32_t k = 0; k < count; ++k) m_functions[k](recordSlot(k));
}

void CParallelTaskRunner::runSerial() {
    CRunnerLockGuard guard(m_lock);
    m_finished.store(0, std::memory_order_release);
    if (m_records == nullptr) return;
    runJobsSerially();
    m_finished.store(m_jobCount.load(std::memory_order_relaxed), std::memory_order_release);
}

void CParallelTaskRunner::runParallel() {
    CRunnerLockGuard guard(m_lock);
    m_finished.store(0, std::memory_order_release);
    const auto count = static_cast<std::int64_t>(m_jobCount.load(std::memory_order_relaxed));
    if (count <= 1) {
        // One job or none: no thread is woken for it.
        if (m_records != nullptr) runJobsSerially();
        m_finished.store(static_cast<std::uint32_t>(count), std::memory_order_release);
        return;
    }
#ifdef _OPENMP
    // No more threads than jobs.
    omp_set_num_threads(static_cast<int>(std::min<std::int64_t>(m_threadCount, count)));
#pragma omp parallel for schedule(dynamic, 1)
#endif
    // Dynamic scheduling hands a free thread one job at a time, which evens out jobs of unequal
    // length. The loop ends with OpenMP's implicit barrier, so the finished count is stored after
    // the last job has returned.
    for (std::int64_t k = 0; k < count; ++k) {
        m_functions[k](recordSlot(static_cast<std::uint32_t>(k)));
    }
    m_finished.store(static_cast<std::uint32_t>(count), std::memory_order_release);
}

void CParallelTaskRunner::runOnQueue(IStandardTaskQueue* queue) {
    CRunnerLockGuard guard(m_lock);
    m_finished.store(0, std::memory_order_release);
    if (m_records == nullptr) return;
    const std::uint32_t n = m_jobCount.load(std::memory_order_relaxed);
    const std::uint32_t tasks = std::min(n, kMaxQueueTasks);
    void* block = nullptr;
    if (queue != nullptr && tasks != 0) {
        const S_ALLOCATION_INFO info{kAllocationTag, 0};
        block = m_allocator->allocateAligned(tasks * sizeof(CJobChunkTask), alignof(CJobChunkTask),
                                             &info);
    }
    if (block == nullptr) {
        runJobsSerially();
    } else {
        // Rounding up can leave trailing tasks short or empty. 25 jobs give chunks of 3: tasks 0
        // to 7 take 24 jobs, task 8 takes one, and tasks 9 to 11 get a count of 0 because first
        // and last are both clamped to 25.
        const std::uint32_t chunk = (n + kMaxQueueTasks - 1) / kMaxQueueTasks;
        auto* chunkTasks = static_cast<CJobChunkTask*>(block);
        for (std::uint32_t k = 0; k < tasks; ++k) {
            const std::uint32_t first = std::min(k * chunk, n);
            const std::uint32_t last = std::min(first + chunk, n);
            new (&chunkTasks[k])
                CJobChunkTask(last - first, recordSlot(first), m_recordSize, m_functions + first);
        }
        queue->begin(tasks);
        for (std::uint32_t k = 0; k < tasks; ++k) queue->push(&chunkTasks[k]);
        queue->flush();
        // The queue was given pointers into block, so the tasks may be destroyed and freed only
        // after flush; this relies on flush returning once every task has run.
        for (std::uint32_t k = 0; k < tasks; ++k) chunkTasks[k].~CJobChunkTask();
        m_allocator->free(block);
    }
    m_finished.store(n, std::memory_order_release);
}

void* CParallelTaskRunner::next() {
    // Tested before taking the lock, so a call made while jobs are running gets null instead of
    // waiting. A push after a run also raises the job count above the finished count and stops
    // reading until the next run.
    if (m_finished.load(std::memory_order_acquire) < m_jobCount.load(std::memory_order_acquire)) {
        return nullptr;
    }
    CRunnerLockGuard guard(m_lock);
    if (m_cursor >= m_jobCount.load(std::memory_order_relaxed)) return nullptr;
    return recordSlot(m_cursor++);
}

void CParallelTaskRunner::resetCursor() {
    CRunnerLockGuard guard(m_lock);
    m_cursor = 0;
}

void CParallelTaskRunner::clear() {
    CRunnerLockGuard guard(m_lock);
    m_jobCount.store(0, std::memory_order_release);
    // A stale finished count would let next hand out jobs pushed after this but not yet run.
    m_finished.store(0, std::memory_order_release);
}

void CParallelTaskRunner::release() {
    CRunnerLockGuard guard(m_lock);
    if (m_records != nullptr && m_allocator != nullptr) m_allocator->free(m_records);
    m_records = nullptr;
    m_functions = nullptr;
    m_capacity = 0;
    m_jobCount.store(0, std::memory_order_release);
    m_cursor = 0;
    m_finished.store(0, std::memory_order_release);
}

const void* CParallelTaskRunner::recordAt(std::uint32_t i) const {
    // The bound is the capacity, not the job count, so slots beyond the last job can be read but
    // hold no current job. The pointer is good only until grow or release replaces the storage.
    return i < m_capacity ? recordSlot(i) : nullptr;
}

ParallelJobFunction CParallelTaskRunner::functionAt(std::uint32_t i) const {
    return i < m_capacity ? m_functions[i] : nullptr;
}

}  // namespace mgfx
