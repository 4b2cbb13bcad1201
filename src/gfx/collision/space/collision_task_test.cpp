// Job batches: growth, the three run forms, chunking on a queue and reading back in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "gfx/collision/space/parallel_task_runner.h"
#include "testing/failing_allocator.h"
#include "testing/task_queue_double.h"

namespace {

// Holds the input, the result and a run counter for one job, so a test can tell a skipped job from
// one run twice. The fields come to 24 bytes, with pad spelling out the tail that alignment would
// otherwise add; this lets whole records be compared with memcmp.
struct TaskTestRecord {
    std::uint32_t index;
    std::uint32_t input;
    std::uint64_t output;
    std::uint32_t calls;
    std::uint32_t pad;
};

// Mixes the index into the result, so a record that ends up in another job's slot shows a wrong
// output. One operand is widened before multiplying, which keeps the product from wrapping at 32
// bits.
void taskTestSquare(void* record) {
    auto* r = static_cast<TaskTestRecord*>(record);
    r->output = std::uint64_t{r->input} * r->input + r->index;
    ++r->calls;
}

// A second job function whose result differs from the square, so tests can see whether each record
// kept its own function.
void taskTestTriple(void* record) {
    auto* r = static_cast<TaskTestRecord*>(record);
    r->output = std::uint64_t{r->input} * 3 + 1;
    ++r->calls;
}

enum class TaskTestForm { Serial, Parallel, Queue };

// The OpenMP runtime is not instrumented for the thread checker, whose reports inside its
// regions are unreliable: under it the parallel form is not run (the queue form is).
#if defined(Z64_TSAN)
constexpr bool kTaskTestRunOpenMp = false;
#else
constexpr bool kTaskTestRunOpenMp = true;
#endif

class CollisionTaskRunner : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runner.initialize(&allocator, nullptr));
        ASSERT_TRUE(runner.setRecordSize(sizeof(TaskTestRecord)));
    }
    // The runner must release its memory before the count is read, or its own block would show up
    // as a leak.
    void TearDown() override {
        runner.release();
        EXPECT_EQ(allocator.live(), 0);
    }

    // Builds the record on the stack and hands over its address. The tests read the record back
    // after this returns, so they rely on push copying its bytes. Index 2 gives input 17, and the
    // square job then yields 17 * 17 + 2 = 291.
    bool pushJob(std::uint32_t index, mgfx::ParallelJobFunction fn = taskTestSquare,
                 std::uint32_t initial = 32, std::uint32_t growth = 32) {
        TaskTestRecord r{index, index * 7 + 3, 0, 0, 0};
        return runner.push({&r, fn, 0, 1, initial, growth}, 1.0f);
    }

    void run(TaskTestForm form, z64test::TaskQueueDouble* queue = nullptr) {
        switch (form) {
            case TaskTestForm::Serial:
                runner.runSerial();
                break;
            case TaskTestForm::Parallel:
                if (kTaskTestRunOpenMp) {
                    runner.runParallel();
                } else {
                    // The serial form stands in here, so callers still find finished records to
                    // compare.
                    runner.runSerial();
                }
                break;
            case TaskTestForm::Queue:
                runner.runOnQueue(queue);
                break;
        }
    }

    // Rewinds the cursor first, so it can be called again after a partial or full read. Records
    // are copied out, and the result stays valid when the runner is cleared and refilled.
    std::vector<TaskTestRecord> readAll() {
        std::vector<TaskTestRecord> out;
        runner.resetCursor();
        while (void* p = runner.next()) out.push_back(*static_cast<TaskTestRecord*>(p));
        return out;
    }

    // Declared before the runner, so it is destroyed after it; the runner keeps using this
    // allocator until it is gone.
    z64test::FailingAllocator allocator;
    mgfx::CParallelTaskRunner runner;
};

TEST_F(CollisionTaskRunner, EmptyRunOfEveryFormLeavesNothingToRead) {
    z64test::TaskQueueDouble queue(2);
    for (TaskTestForm form : {TaskTestForm::Serial, TaskTestForm::Parallel, TaskTestForm::Queue}) {
        run(form, &queue);
        EXPECT_EQ(runner.finishedCount(), 0u);
        EXPECT_EQ(runner.jobCount(), 0u);
        EXPECT_EQ(runner.next(), nullptr);
    }
    EXPECT_EQ(queue.pushCount(), 0u);
    EXPECT_GE(runner.threadCount(), 1u);
}

TEST_F(CollisionTaskRunner, NextAnswersOnlyAfterARunAndInJobOrder) {
    ASSERT_TRUE(pushJob(0));
    // A pushed job is not readable until a run has finished it.
    EXPECT_EQ(runner.next(), nullptr);
    ASSERT_TRUE(pushJob(1));
    ASSERT_TRUE(pushJob(2));
    runner.runSerial();
    EXPECT_EQ(runner.finishedCount(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        auto* r = static_cast<TaskTestRecord*>(runner.next());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->index, i);
        EXPECT_EQ(r->output, std::uint64_t{i * 7 + 3} * (i * 7 + 3) + i);
    }
    EXPECT_EQ(runner.next(), nullptr);

    // A push after the run, and a push after clearing, wait for the next run.
    runner.resetCursor();
    ASSERT_TRUE(pushJob(3));
    // Jobs 0 to 2 have run and the cursor is back at the start, yet the new push makes all of them
    // unreadable until the next run.
    EXPECT_EQ(runner.next(), nullptr);
    runner.clear();
    // Clearing drops the jobs but keeps the memory for the next batch.
    EXPECT_EQ(runner.capacity(), 32u);
    ASSERT_TRUE(pushJob(9));
    EXPECT_EQ(runner.next(), nullptr);
    runner.runSerial();
    auto* r = static_cast<TaskTestRecord*>(runner.next());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->index, 9u);
    EXPECT_EQ(r->calls, 1u);
}

TEST_F(CollisionTaskRunner, ThirtyThirdJobGrowsTo64KeepingRecordsAndFunctions) {
    for (std::uint32_t i = 0; i < 32; ++i) {
        ASSERT_TRUE(pushJob(i, i % 2 == 0 ? taskTestSquare : taskTestTriple));
    }
    EXPECT_EQ(runner.capacity(), 32u);
    // The first 32 slots are full, so this push adds the growth step: 32 + 32 = 64.
    ASSERT_TRUE(pushJob(32));
    EXPECT_EQ(runner.capacity(), 64u);
    EXPECT_EQ(runner.jobCount(), 33u);
    for (std::uint32_t i = 0; i < 33; ++i) {
        const auto* r = static_cast<const TaskTestRecord*>(runner.recordAt(i));
        EXPECT_EQ(r->index, i);
        EXPECT_EQ(r->input, i * 7 + 3);
        EXPECT_EQ(runner.functionAt(i), i % 2 == 0 || i == 32 ? &taskTestSquare : &taskTestTriple);
    }
    // One live allocation means the old block was given back after the move.
    EXPECT_EQ(allocator.live(), 1);
}

TEST_F(CollisionTaskRunner, ZeroGrowthGrowsToExactlyTheCountNeeded) {
    // Capacity 0 and growth 0 would otherwise never reach the count.
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(pushJob(i, taskTestSquare, 0, 0));
        EXPECT_EQ(runner.capacity(), i + 1);
    }
    // Never released by hand: the leak check in TearDown relies on the destructor of this runner
    // and of the one below.
    mgfx::CParallelTaskRunner other;
    ASSERT_TRUE(other.initialize(&allocator, nullptr));
    other.setRecordSize(sizeof(TaskTestRecord));
    TaskTestRecord r{};
    for (std::uint32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(other.push({&r, taskTestSquare, 0, 0, 4, 0}, 1.0f));
    // The first push reserves 4 slots. The fifth needs one more, and with a growth of 0 the
    // capacity becomes the needed count, 5.
    EXPECT_EQ(other.capacity(), 5u);
    // The factor scales the initial capacity.
    mgfx::CParallelTaskRunner scaled;
    ASSERT_TRUE(scaled.initialize(&allocator, nullptr));
    scaled.setRecordSize(sizeof(TaskTestRecord));
    ASSERT_TRUE(scaled.push({&r, taskTestSquare, 0, 0, 10, 3}, 2.5f));
    // 10 * 2.5 = 25. The growth of 3 plays no part in the first reservation.
    EXPECT_EQ(scaled.capacity(), 25u);
}

TEST_F(CollisionTaskRunner, FailedGrowthLosesOnlyThatJob) {
    for (std::uint32_t i = 0; i < 4; ++i) ASSERT_TRUE(pushJob(i, taskTestSquare, 4, 4));
    // Requests are numbered from 0, so the count so far is the number of the next one. With 4 of 4
    // slots used, that is the growth the following push needs.
    allocator.failAt(allocator.requests());
    EXPECT_FALSE(pushJob(4, taskTestSquare, 4, 4));
    EXPECT_EQ(runner.jobCount(), 4u);
    EXPECT_EQ(runner.capacity(), 4u);
    // A null record or a null function is refused, and neither adds a job: four records are read
    // back below.
    EXPECT_FALSE(runner.push({nullptr, taskTestSquare, 0, 0, 4, 4}, 1.0f));
    TaskTestRecord r{};
    EXPECT_FALSE(runner.push({&r, nullptr, 0, 0, 4, 4}, 1.0f));
    runner.runSerial();
    const std::vector<TaskTestRecord> got = readAll();
    ASSERT_EQ(got.size(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(got[i].index, i);
}

TEST_F(CollisionTaskRunner, QueueChunksIntoAtMostTwelveTasks) {
    struct Case {
        std::uint32_t jobs;
        std::vector<std::uint32_t> chunks;
    };
    // The number of tasks is the smaller of the job count and 12, and the chunk size is jobs / 12
    // rounded up. For 13 jobs the size is 2: six tasks take 12 jobs, the seventh takes the last
    // one, and five empty tasks are still pushed.
    const std::vector<Case> cases = {
        {13, {2, 2, 2, 2, 2, 2, 1, 0, 0, 0, 0, 0}},
        {30, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 0}},
        {5, {1, 1, 1, 1, 1}},
        {12, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {25, {3, 3, 3, 3, 3, 3, 3, 3, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jobs);
        runner.clear();
        for (std::uint32_t i = 0; i < c.jobs; ++i) ASSERT_TRUE(pushJob(i));
        z64test::TaskQueueDouble queue(3);
        std::vector<std::uint32_t> chunks;
        std::vector<std::ptrdiff_t> firsts;
        // Taken after the last push, because growing moves the records and would leave this
        // pointer dangling.
        const auto* base = static_cast<const std::uint8_t*>(runner.recordAt(0));
        // Chunk details are copied out at push time, since the tasks' memory is gone once
        // runOnQueue returns.
        queue.setPushHook([&](mgfx::IStandardTask* task) {
            const auto* chunk = static_cast<mgfx::CJobChunkTask*>(task);
            chunks.push_back(chunk->jobCount());
            // The byte distance from the first record divided by the record size gives the index
            // of the chunk's first job.
            firsts.push_back((chunk->firstRecord() - base) /
                             static_cast<std::ptrdiff_t>(sizeof(TaskTestRecord)));
        });
        runner.runOnQueue(&queue);
        EXPECT_EQ(chunks, c.chunks);
        EXPECT_EQ(queue.beginCount(), 1u);
        EXPECT_EQ(queue.lastAnnounced(), c.chunks.size());
        EXPECT_EQ(queue.flushCount(), 1u);
        EXPECT_EQ(queue.ranCount(), c.chunks.size());
        std::ptrdiff_t start = 0;
        for (std::size_t k = 0; k < chunks.size(); ++k) {
            // Only chunks with jobs must start where the previous one ended; with 25 jobs the
            // ninth starts at 24. The start of an empty chunk is left open.
            if (chunks[k] != 0) {
                EXPECT_EQ(firsts[k], start) << "task " << k;
            }
            start += chunks[k];
        }
        const std::vector<TaskTestRecord> got = readAll();
        ASSERT_EQ(got.size(), c.jobs);
        for (const TaskTestRecord& r : got) EXPECT_EQ(r.calls, 1u);
    }
    // The tasks' block went back to the allocator after each run.
    EXPECT_EQ(allocator.live(), 1);
}

TEST_F(CollisionTaskRunner, EveryFormLeavesIdenticalRecords) {
    // Not a multiple of 12: chunks of 9 give ten full tasks, one of 7 and one empty. Starting at 8
    // slots and growing by 8, the first round also grows repeatedly, up to 104.
    constexpr std::uint32_t kJobs = 97;
    std::vector<std::vector<TaskTestRecord>> results;
    z64test::TaskQueueDouble queue(4);
    z64test::TaskQueueDouble reversed(1);
    // Running the chunks last to first shows that the reading order comes from the job slots and
    // not from the order of completion.
    reversed.setReverse(true);
    const TaskTestForm forms[] = {TaskTestForm::Serial, TaskTestForm::Parallel, TaskTestForm::Queue,
                                  TaskTestForm::Queue};
    for (int f = 0; f < 4; ++f) {
        runner.clear();
        for (std::uint32_t i = 0; i < kJobs; ++i) {
            ASSERT_TRUE(pushJob(i, i % 3 == 0 ? taskTestTriple : taskTestSquare, 8, 8));
        }
        run(forms[f], f == 3 ? &reversed : &queue);
        EXPECT_EQ(runner.finishedCount(), kJobs);
        results.push_back(readAll());
    }
    ASSERT_EQ(results[0].size(), kJobs);
    for (std::uint32_t i = 0; i < kJobs; ++i) {
        EXPECT_EQ(results[0][i].index, i);
        EXPECT_EQ(results[0][i].calls, 1u);
    }
    // The serial result is the reference; every byte of the other three must match it, call counts
    // included.
    for (std::size_t f = 1; f < results.size(); ++f) {
        ASSERT_EQ(results[f].size(), kJobs);
        EXPECT_EQ(std::memcmp(results[f].data(), results[0].data(), kJobs * sizeof(TaskTestRecord)),
                  0)
            << "form " << f;
    }
    EXPECT_EQ(reversed.ranCount(), 12u);
}

TEST_F(CollisionTaskRunner, TaskAllocationFailureRunsTheJobsSerially) {
    for (std::uint32_t i = 0; i < 20; ++i) ASSERT_TRUE(pushJob(i));
    z64test::TaskQueueDouble queue(2);
    // All 20 jobs fit in the first 32 slots, so the next request is the one for the tasks. It
    // fails before the queue is told of a batch, hence no begin and no push below.
    allocator.failAt(allocator.requests());
    runner.runOnQueue(&queue);
    EXPECT_EQ(queue.beginCount(), 0u);
    EXPECT_EQ(queue.pushCount(), 0u);
    EXPECT_EQ(runner.finishedCount(), 20u);
    const std::vector<TaskTestRecord> got = readAll();
    ASSERT_EQ(got.size(), 20u);
    for (std::uint32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(got[i].calls, 1u);
        EXPECT_EQ(got[i].output, std::uint64_t{i * 7 + 3} * (i * 7 + 3) + i);
    }
    // No queue at all runs serially too.
    runner.runOnQueue(nullptr);
    // Running does not consume the jobs: the same 20 run again, which takes the counter to 2.
    EXPECT_EQ(readAll()[19].calls, 2u);
}

// Starting at 4 slots and growing by 16, the block is replaced many times while four threads push.
// The order between threads is not fixed, so records are checked by index and not by position.
TEST_F(CollisionTaskRunner, PushesFromSeveralThreadsKeepEveryRecord) {
    constexpr std::uint32_t kThreads = 4;
    constexpr std::uint32_t kPerThread = 300;
    std::vector<std::thread> threads;
    for (std::uint32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (std::uint32_t i = 0; i < kPerThread; ++i) {
                // The index is unique across threads and also encodes the input: thread 2 with i =
                // 5 gives 605, and 605 % 300 is 5 again.
                TaskTestRecord r{t * kPerThread + i, i, 0, 0, 0};
                EXPECT_TRUE(runner.push({&r, taskTestTriple, 0, 0, 4, 16}, 1.0f));
            }
        });
    }
    for (std::thread& t : threads) t.join();
    ASSERT_EQ(runner.jobCount(), kThreads * kPerThread);
    z64test::TaskQueueDouble queue(3);
    runner.runOnQueue(&queue);
    std::vector<int> seen(kThreads * kPerThread, 0);
    for (const TaskTestRecord& r : readAll()) {
        // Stops the test before a corrupt index could write outside the vector.
        ASSERT_LT(r.index, seen.size());
        ++seen[r.index];
        EXPECT_EQ(r.input, r.index % kPerThread);
        EXPECT_EQ(r.output, std::uint64_t{r.input} * 3 + 1);
    }
    for (int n : seen) EXPECT_EQ(n, 1);
}

// Notes its id in a shared list when run. The list is not owned and has no lock, so it must
// outlive the task and the tasks must not run at the same time.
class TaskTestRecorder : public mgfx::IStandardTask {
public:
    TaskTestRecorder(int id, std::vector<int>* order) : m_id(id), m_order(order) {}
    void run() override { m_order->push_back(m_id); }

private:
    int m_id;
    std::vector<int>* m_order;
};

TEST(CollisionTaskQueue, BaseSlotsDoNothingAndTheDoubleRunsEveryTask) {
    std::vector<int> order;
    TaskTestRecorder a(1, &order), b(2, &order), c(3, &order);
    mgfx::IStandardTaskQueue base;
    base.begin(3);
    base.push(&a);
    base.flush();
    // The base queue accepts the calls but drops the task, so nothing is recorded.
    EXPECT_TRUE(order.empty());

    z64test::TaskQueueDouble queue(1);
    queue.setReverse(true);
    queue.begin(3);
    queue.push(&a);
    queue.push(&b);
    queue.push(&c);
    queue.flush();
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    queue.setReverse(false);
    queue.push(&a);
    queue.push(&b);
    // Takes a waiting task out before the flush, so only task 2 runs in this batch.
    queue.remove(&a);
    queue.flush();
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 2}));
    // Removed tasks still count as pushed: 3 + 2 = 5 pushes, but 3 + 1 = 4 runs.
    EXPECT_EQ(queue.pushCount(), 5u);
    EXPECT_EQ(queue.ranCount(), 4u);
    EXPECT_EQ(queue.flushCount(), 2u);
}

}  // namespace
