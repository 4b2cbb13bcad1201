// Event-command queues and the driver operations shared by every command receiver.
#include "app/modes/core/event_exec.h"

#include "app/framework/framework.h"
#include "app/modes/core/object_heap.h"

// ---- EventCommandQueue ----------------------------------------------------------------------

// A list that could not be allocated reads as empty and drops pushes.
EventCommandQueue::EventCommandQueue() : commands(vantor::newObject<EventCommandList>()) {}

EventCommandQueue::~EventCommandQueue() {
    if (commands) commands->clear();
    vantor::deleteObject(commands);
}

bool EventCommandQueue::front(EventCommand& out) const {
    if (isEmpty()) return false;
    out = commands->front();
    return true;
}

void EventCommandQueue::push(const EventCommand& cmd) {
    if (commands) commands->push_back(cmd);
}

bool EventCommandQueue::pop() {
    // A command that cleared the queue while it ran leaves nothing to remove.
    if (state != 0 || isEmpty()) return false;
    commands->pop_front();
    popped = 1;
    return true;
}

void EventCommandQueue::setState(std::int32_t value, EventExec* receiver) {
    if (value == 1) {
        state = 1;
        runner = receiver;
    } else if (value == 0) {
        if (!runner || runner == receiver) state = 0;
    }
}

bool EventCommandQueue::isEmpty() const { return !commands || commands->empty(); }

std::size_t EventCommandQueue::size() const { return commands ? commands->size() : 0; }

void EventCommandQueue::clear() {
    if (commands) commands->clear();
    waitTime = -1.0f;
}

bool EventCommandQueue::startTimer(float seconds) {
    if (waitTime != -1.0f) return false;
    waitTime = seconds;
    return true;
}

bool EventCommandQueue::advanceTimer(float dt) {
    waitTime -= dt;
    if (!(waitTime <= 0.0f)) return false;
    // Storing the exact -1 matters: startTimer compares with it, so a leftover such as -0.1 would
    // keep the timer from being armed again.
    waitTime = -1.0f;
    return true;
}

// ---- EventExec: defaults ------------------------------------------------------------------------

EventExec::EventExec() = default;
EventExec::~EventExec() = default;

bool EventExec::accepts(const EventCommand& cmd) { return acceptsCommand(cmd); }
void EventExec::onReset() {}
void EventExec::onDetach() {}
bool EventExec::acceptsCommand(const EventCommand&) { return false; }
bool EventExec::waitsOnCommand(const EventCommand&) { return false; }
bool EventExec::answersQuery(const EventCommand&) { return false; }
bool EventExec::executeNow(const EventCommand&) { return false; }
bool EventExec::execute(const EventCommand&) { return false; }
bool EventExec::isFinished(float, const EventCommand&) { return true; }
bool EventExec::answerQuery(const EventCommand&, EventQueryResult*) { return false; }
bool EventExec::isIdle(const EventCommand&) { return rootQueue().isEmpty(); }

// ---- EventExec: drivers -------------------------------------------------------------------------

EventCommandQueue& EventExec::rootQueue() {
    EventExec* root = this;
    while (root->parent) root = root->parent;
    return root->queue;
}

bool EventExec::dispatchStart(const EventCommand& cmd) {
    if (!acceptsCommand(cmd)) return false;
    rootQueue().push(cmd);
    return true;
}

bool EventExec::dispatchContinue(float dt, const EventCommand& cmd) {
    // Immediate commands skip both acceptsCommand and the queue, so they are carried out even
    // while a queued command is still running.
    if (executeNow(cmd)) return true;
    if (!acceptsCommand(cmd)) return false;
    EventCommandQueue& root = rootQueue();
    root.push(cmd);
    // With state 1 the head has already been started; running the queue here would ask it
    // isFinished again and hand it dt an extra time.
    if (root.state == 0) runQueue(dt);
    return true;
}

void EventExec::runQueue(float dt) {
    // Holds a copy, because the command may clear the queue while it runs and a reference to the
    // head would dangle.
    EventCommand head;
    while (rootQueue().front(head)) {
        // A command that no receiver in the chain handles leaves done true, so it is dropped
        // instead of blocking those behind it.
        bool done = true;
        runCommand(dt, head, done);
        EventCommandQueue& root = rootQueue();
        // The state has to be set before pop, which refuses while it is not 0: a running command
        // stays at the head and ends the loop until the next call.
        root.setState(done ? 0 : 1, this);
        if (!root.pop()) break;
    }
}

bool EventExec::runCommand(float dt, const EventCommand& cmd, bool& done) {
    const vantor::VNFramework* framework = vantor::getFramework();
    // Returning with done untouched, still true from runQueue, makes the loop drain the queue
    // without executing anything.
    if (framework && framework->exitRequested.load() != 0) return true;
    if (parent && parent->runCommand(dt, cmd, done)) return true;
    bool started = false;
    // State 1 means the head was started in an earlier call, so execute is skipped and isFinished
    // alone is asked.
    if (rootQueue().state != 1) {
        started = execute(cmd);
        if (!started) return false;
    }
    // A resumed command that finishes returns false, since started stayed false. The caller then
    // goes on to ask the child as well, and a child with its own unfinished work can still hold
    // the command at the head.
    if (isFinished(dt, cmd)) return started;
    done = false;
    return true;
}

bool EventExec::queryWait(const EventCommand& cmd, bool& done) {
    if (!waitsOnCommand(cmd)) return false;
    // Sets done but does not reset it, so the caller must pass it in as false; the return value
    // tells only that this receiver waits on the command.
    if (isIdle(cmd)) done = true;
    return true;
}

bool EventExec::queryValue(const EventCommand& cmd, EventQueryResult* result) {
    if (!answersQuery(cmd)) return false;
    return answerQuery(cmd, result);
}

// ---- Argument readers -------------------------------------------------------------------------

bool readArgInt(const EventCommand& cmd, int index, std::int32_t& out) {
    if (index < 0 || static_cast<std::size_t>(index) >= cmd.size()) return false;
    out = cmd[static_cast<std::size_t>(index)];
    return true;
}

bool readArgBool(const EventCommand& cmd, int index, bool& out) {
    std::int32_t word = 0;
    if (!readArgInt(cmd, index, word)) return false;
    out = word != 0;
    return true;
}

std::int32_t readNextWord(const EventCommand& cmd, std::size_t& cursor, std::int32_t fallback) {
    if (cursor >= cmd.size()) return fallback;
    return cmd[cursor++];
}

void readNextArg(const EventCommand* cmd, std::size_t& cursor, std::int32_t& out) {
    if (cmd == nullptr || cursor >= cmd->size()) return;
    out = (*cmd)[cursor++];
}

void readNextArgHundredths(const EventCommand* cmd, std::size_t& cursor, float& out) {
    if (cmd == nullptr || cursor >= cmd->size()) return;
    // The cast comes before the division to keep the fraction: 250 becomes 2.5, where integer
    // division would give 2.
    out = static_cast<float>((*cmd)[cursor++]) / 100.0f;
}
