// The background runner "mainBR": small jobs run one at a time on a worker thread.
//
// A table of eight slots {state, job} keeps queued jobs first (in submission order), then free
// slots, then finished jobs. States: 0 free, 1 queued, 2 running, 3 finished (kept until the
// owner removes it). Submit, pump and the state query advance the table: they collect the job
// that has ended on the worker and hand the next queued one over.
// Owner's thread only: every operation is called from the thread that owns the runner (the
// game thread); the table is changed under the runner's lock. A job must not touch the table.
#pragma once

#include <cstdint>

#include "system/fs/file_system.h"

namespace vantor {

using BackgroundJob = void (*)();

constexpr int kBackgroundSlots = 8;

enum : int {
    BACKGROUND_FREE = 0,
    BACKGROUND_QUEUED = 1,
    BACKGROUND_RUNNING = 2,
    BACKGROUND_FINISHED = 3,
};

// Creates the lock, clears the table and starts the worker; false when either cannot be made.
bool initBackgroundRunner();
// Waits until the worker is idle, ends it and drops the lock.
void shutdownBackgroundRunner();

// Stores the job in the first slot that holds it or is free (a full table drops it), then
// advances.
void submitBackgroundJob(BackgroundJob job);
void pumpBackgroundJobs();
// Advances, then answers whether the job's slot has the state (false when absent).
bool isBackgroundJobInState(BackgroundJob job, int state);
// The state of the job's slot without advancing; 0 when absent.
int getBackgroundJobState(BackgroundJob job);
bool hasBackgroundJob(BackgroundJob job);
// Removes a queued or finished job (later slots move down); a running job stays.
void removeBackgroundJob(BackgroundJob job);
int countBackgroundJobs();
// Hands the job to the worker at once when not busy; the table is not touched.
void runBackgroundJobNow(BackgroundJob job);
// True when not busy or the worker is idle (waiting for it when asked); clears busy.
bool finishBackgroundJob(bool wait);
// Empties the table and forgets the current job; a busy runner is marked reset and cancelled
// (no advance until the next submit).
void resetBackgroundRunner();
bool isBackgroundBusy();
bool wasBackgroundReset();

struct BackgroundSlot {
    int state;
    BackgroundJob job;
};
// One slot of the table (index 0..7), for inspection.
BackgroundSlot getBackgroundSlot(int index);

// Job body: opens the path into *handle when it is 0 (kept open for the caller), then reads
// [offset, offset + size) of the file through a region handle into buffer. Answers buffer;
// when the file or the region cannot be opened nothing is written (a failing read may have
// filled part of it).
void* readFileRegion(mgfx::FileHandle* handle, void* buffer, std::uint64_t offset,
                     std::uint32_t size, const char* path);

}  // namespace vantor
