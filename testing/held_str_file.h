// A stream file for tests whose reads wait until the test lets them through, to hold a stream
// reader back. Every wait is bounded: a read still held after the bound fails with the read
// error, so a broken test ends instead of hanging.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "sound/msnd/msnd_str_file.h"

namespace z64test {

class HeldStrFile : public msnd::CMsndStrFile {
public:
    // Reads pass while not holding (the default).
    void hold();
    // Lets every waiting and later read through and stops holding.
    void releaseAll();
    // Lets 'count' reads through (waiting ones first) while still holding.
    void allowReads(int count);
    // Waits (bounded) until at least 'count' reads are waiting; answers whether they are.
    bool waitUntilWaiting(int count);
    // Waits (bounded) until at least 'count' reads have finished; answers whether they have.
    bool waitUntilFinished(int count);
    int waitingReads() const;
    // Reads that have completed (passed or failed), since construction.
    int finishedReads() const;

    std::int32_t read(void* buffer, std::uint32_t byteCount, std::uint64_t offset,
                      std::uint32_t* lastError) override;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    int m_allowed = 0;
    int m_waiting = 0;
    int m_finished = 0;
};

}  // namespace z64test
