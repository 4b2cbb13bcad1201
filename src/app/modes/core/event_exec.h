// Receivers of event commands: a command queue per receiver, shared along parent links, and the
// driver operations that offer, queue, run and finish commands and answer waits and queries.
//
// EventCommand is a vantor::Vector<std::int32_t> (the program's standard-container allocator):
// word 0 is the command code, the remaining words its integer arguments. A queue's command list
// comes from vantor::newObject (default heap, object tag) and is freed with the queue.
//
// Invariants: a receiver's root queue is the embedded queue of the last receiver reached by
// following parent links (its own when parent is null); the head command of a root queue is
// removed only while the queue's state is 0. Parents are not owned and must outlive children.
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "app/memory/std_allocator.h"

class EventQueryResult;

using EventCommand = vantor::Vector<std::int32_t>;
using EventCommandList = std::deque<EventCommand, vantor::StdAllocator<EventCommand>>;

class EventExec;

class EventCommandQueue {
public:
    EventCommandQueue();
    ~EventCommandQueue();
    EventCommandQueue(const EventCommandQueue&) = delete;
    EventCommandQueue& operator=(const EventCommandQueue&) = delete;

    // Copies the head command into out; false when the queue is empty.
    bool front(EventCommand& out) const;
    void push(const EventCommand& cmd);
    // False while state is not 0 or nothing is queued; else removes the head and sets popped.
    bool pop();
    // 1 records the runner; 0 counts only from the recorded runner or when none is recorded.
    void setState(std::int32_t value, EventExec* runner);
    bool isEmpty() const;
    std::size_t size() const;
    // Empties the queue and resets waitTime.
    void clear();
    // The wait timer: arms it with the seconds only while it is idle (waitTime -1), answering
    // whether it was armed; advanceTimer subtracts dt and answers true, idle again, once the
    // time left is at or below 0.
    bool startTimer(float seconds);
    bool advanceTimer(float dt);

    std::int32_t state = 0;
    EventCommandList* commands = nullptr;  // owned
    EventExec* runner = nullptr;           // not owned
    std::int32_t popped = 1;
    float waitTime = -1.0f;
};

class EventExec {
public:
    EventExec();
    virtual ~EventExec();
    EventExec(const EventExec&) = delete;
    EventExec& operator=(const EventExec&) = delete;

    virtual bool accepts(const EventCommand& cmd);
    // Empty hooks kept for receivers (the owner calls them at the start and end of an event
    // period); onReset puts a receiver back into its starting state.
    virtual void onReset();
    virtual void onDetach();
    virtual bool acceptsCommand(const EventCommand& cmd);
    virtual bool waitsOnCommand(const EventCommand& cmd);
    virtual bool answersQuery(const EventCommand& cmd);
    virtual bool executeNow(const EventCommand& cmd);
    virtual bool execute(const EventCommand& cmd);
    virtual bool isFinished(float dt, const EventCommand& cmd);
    virtual bool answerQuery(const EventCommand& cmd, EventQueryResult* result);
    virtual bool isIdle(const EventCommand& cmd);

    EventCommandQueue& rootQueue();
    bool dispatchStart(const EventCommand& cmd);
    bool dispatchContinue(float dt, const EventCommand& cmd);
    void runQueue(float dt);
    bool runCommand(float dt, const EventCommand& cmd, bool& done);
    bool queryWait(const EventCommand& cmd, bool& done);
    bool queryValue(const EventCommand& cmd, EventQueryResult* result);

    EventCommandQueue queue;
    EventExec* parent = nullptr;  // not owned
};

// Word index of cmd (word 0 is the code); false and out unchanged when index is out of range.
bool readArgInt(const EventCommand& cmd, int index, std::int32_t& out);
bool readArgBool(const EventCommand& cmd, int index, bool& out);
// The word at the cursor (advancing it), or the fallback past the last word (cursor kept).
std::int32_t readNextWord(const EventCommand& cmd, std::size_t& cursor, std::int32_t fallback = 0);
// The word at the cursor into out (or it / 100), advancing the cursor; past the last word (or
// without a command) out and the cursor stay as they are.
void readNextArg(const EventCommand* cmd, std::size_t& cursor, std::int32_t& out);
void readNextArgHundredths(const EventCommand* cmd, std::size_t& cursor, float& out);
