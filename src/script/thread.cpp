// Threads: starting, suspending and waking a function on a stack of its own, and the thread
// default-delegate methods.
#include "thread.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <utility>

#include "api.h"
#include "default_delegates.h"
#include "generator.h"
#include "vm.h"

namespace sq {

namespace {

// No pending return on wakeup.
constexpr std::size_t kThreadNoSlot = SIZE_MAX;

// A thread run nests the native stack like a host call.
bool threadDepthOk(VM& vm) {
    // The test comes before run() raises hostDepth, so a run let in at exactly kMaxHostDepth
    // executes one level above it.
    if (vm.exec().hostDepth <= kMaxHostDepth) return true;
    raiseError(vm, "native stack overflow");
    return false;
}

// Takes the receiver of a delegate method from args[0]. On any other type it raises an error
// naming that type and leaves out untouched, so callers must return at once on false.
bool threadSelf(VM& vm, const Value* args, Thread*& out) {
    if (!args[0].is(Type::Thread)) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "parameter 0 has an invalid type '%s' ; expected: 'thread'",
                      typeName(args[0].type()));
        raiseError(vm, text);
        return false;
    }
    out = args[0].as<Thread>();
    return true;
}

}  // namespace

// The three buffers draw on the VM's memory object, and exchange() later trades them as a whole
// with the VM's.
Thread::Thread(VM& vm)
    : Object(vm, Type::Thread, true),
      m_stack(vm.memory()),
      m_frames(vm.memory()),
      m_traps(vm.memory()) {}

Value Thread::create(VM& vm, const Value& function) {
    void* block = vm.memory().allocate(sizeof(Thread));
    if (block == nullptr) return Value();
    auto* thread = new (block) Thread(vm);
    Value held(thread);
    thread->m_function = function;
    return held;
}

const char* Thread::statusName(ThreadStatus status) {
    switch (status) {
        case ThreadStatus::Idle:
            return "idle";
        case ThreadStatus::Running:
            return "running";
        case ThreadStatus::Suspended:
            return "suspended";
    }
    // Reached only by a value outside the three enumerators.
    return "idle";
}

// Its own inverse: one call puts the thread's state into the VM, a second puts the caller's back.
// Between the two, the m_ members hold the caller's state, so every path that exchanges in must
// exchange out again before it returns.
void Thread::exchange() {
    ExecState& ex = vm().exec();
    vm().stack().swap(m_stack);
    ex.frames.swap(m_frames);
    ex.traps.swap(m_traps);
    std::swap(ex.top, m_top);
}

// Lays out a call on the thread's own stack: the function in slot 0, the root table in slot 1, the
// arguments from slot 2. With three arguments, slots is 5 and run() gets an argument count of 4,
// since the root table counts as one.
bool Thread::start(const Value* args, int count, Value& result) {
    VM& machine = vm();
    ExecState& ex = machine.exec();
    if (m_status != ThreadStatus::Idle) {
        raiseError(machine, "wrong status");
        return false;
    }
    if (!threadDepthOk(machine)) return false;
    if (count < 0) count = 0;
    const std::size_t slots = 2 + static_cast<std::size_t>(count);
    exchange();
    // The caller's stack now sits in m_stack; its buffer (and args) did not move.
    if (!execEnsureStack(machine, slots)) {
        // The caller's state goes back before the error is raised, so the error meets the stack of
        // the code that called start().
        exchange();
        raiseError(machine, "out of memory");
        return false;
    }
    ValueVector& stack = machine.stack();
    stack[0] = m_function;
    stack[1] = Value(machine.rootTable());
    for (int i = 0; i < count; ++i) stack[2 + static_cast<std::size_t>(i)] = args[i];
    // run() reads this top as the height in use when it begins, and its cleanup relies on that.
    ex.top = slots;
    return run(true, count + 1, kThreadNoSlot, result);
}

bool Thread::wakeup(const Value& value, Value& result) {
    VM& machine = vm();
    if (m_status != ThreadStatus::Suspended) {
        char text[64];
        std::snprintf(text, sizeof text, "cannot wakeup a %s thread", statusName(m_status));
        raiseError(machine, text);
        return false;
    }
    if (!threadDepthOk(machine)) return false;
    // The held copy keeps the value alive through the exchange and the store, whatever the
    // reference passed in points to.
    const Value v = value;
    exchange();
    // requestSuspend() noted this slot as the place for the suspend call's result, so the write
    // makes the value the answer of suspend.
    machine.stack()[m_wakeSlot] = v;
    return run(false, 0, m_wakeReturns ? m_wakeSlot : kThreadNoSlot, result);
}

bool Thread::run(bool starting, int argCount, std::size_t returnSlot, Value& result) {
    VM& machine = vm();
    ExecState& ex = machine.exec();
    ValueVector& stack = machine.stack();
    // Kept for the cleanup below: a failed run may leave top lower than it began, yet the slots up
    // to the old height still hold values.
    const std::size_t used = ex.top;
    // Remembering the thread that ran before lets threads nest; it becomes the current one again
    // when this run is over.
    m_caller = ex.thread;
    ex.thread = this;
    m_status = ThreadStatus::Running;
    // Recorded after the increment, so requestSuspend() can demand an exact match: a deeper host
    // call in between makes the two differ.
    m_hostDepth = ++ex.hostDepth;
    ex.suspending = false;
    ex.suspendReturns = false;
    const bool ok = execThreadRun(machine, starting, argCount, returnSlot);
    --ex.hostDepth;
    ex.thread = m_caller;
    m_caller = nullptr;
    // A set flag is not enough: the run must also have succeeded and left frames to continue from.
    // Otherwise the thread has ended.
    const bool suspended = ok && ex.suspending && !ex.frames.empty();
    // Must be read before the flag is cleared two lines down; wakeup() uses it to choose the
    // return slot.
    m_wakeReturns = ex.suspendReturns;
    ex.suspending = false;
    ex.suspendReturns = false;
    if (suspended) {
        result = std::move(m_transfer);
        m_transfer.setNull();
        exchange();
        m_status = ThreadStatus::Suspended;
        return true;
    }
    // Ended: returned (its value in slot 0) or failed (frames already dropped).
    if (ok) result = std::move(stack[0]);
    // Clears up to the higher of the two heights, so no value stays referenced by an idle thread's
    // stack. This comes before exchange(), while stack still means the thread's own.
    const std::size_t end = ex.top > used ? ex.top : used;
    for (std::size_t i = 0; i < end && i < stack.size(); ++i) stack[i].setNull();
    ex.top = 0;
    ex.frames.clear();
    ex.traps.clear();
    m_transfer.setNull();
    m_wakeReturns = false;
    exchange();
    m_status = ThreadStatus::Idle;
    return ok;
}

// Does not stop anything itself: it stores the value and the result slot and sets a flag that
// run() reads once execThreadRun has come back. The last frame is the suspend call and the one
// below it is its caller, so a thread whose function is suspend itself has one frame and is
// refused.
bool Thread::requestSuspend(VM& vm, const Value& value) {
    ExecState& ex = vm.exec();
    Thread* t = ex.thread;
    // Only the thread's own loop may stop: the suspend's caller must be one of its script frames
    // at the thread's own host depth (no native or metamethod in between).
    if (t == nullptr || ex.hostDepth != t->m_hostDepth || ex.frames.size() < 2 ||
        ex.frames[ex.frames.size() - 2].native) {
        raiseError(vm, "cannot suspend through a native call");
        return false;
    }
    t->m_transfer = value;
    t->m_wakeSlot = ex.frames[ex.frames.size() - 1].resultSlot;
    ex.suspending = true;
    return true;
}

void Thread::reset() {
    // Generators running on the dropped frames can never continue.
    for (const Frame& f : m_frames) {
        if (f.generator != nullptr) f.generator->finish();
    }
    // Only now may the frames go, since the loop above read the generators from them.
    m_frames.release();
    m_traps.release();
    m_stack.release();
    m_top = 0;
    m_transfer.setNull();
    m_wakeReturns = false;
    m_status = ThreadStatus::Idle;
}

void Thread::clearReferences() {
    // A running thread holds its caller's stack, which is not its own to drop.
    if (m_status != ThreadStatus::Running) reset();
    // Dropped even while running, as start() placed a copy in slot 0 of the stack it runs on.
    m_function.setNull();
}

// m_transfer is set only between a suspend request and its hand-over in run(), so it is usually
// null here.
void Thread::visitReferences(ReferenceVisitor visit, void* user) const {
    if (m_function.isReference()) visit(m_function.asObject(), user);
    if (m_transfer.isReference()) visit(m_transfer.asObject(), user);
    if (m_status == ThreadStatus::Running) return;
    for (std::size_t i = 0; i < m_stack.size(); ++i) {
        if (m_stack[i].isReference()) visit(m_stack[i].asObject(), user);
    }
}

// reset() comes first so that generators on the dropped frames are finished while the thread still
// exists.
void Thread::destroy() {
    if (m_status != ThreadStatus::Running) reset();
    destroyFixedObject(this, memory());
}

bool threadMethodCall(VM& vm, const Value* args, int count, Value& result) {
    Thread* t = nullptr;
    if (!threadSelf(vm, args, t)) return false;
    // args[0] is the thread itself, so th.call(10) arrives with a count of 2 and passes on one
    // argument.
    return t->start(args + 1, count - 1, result);
}

bool threadMethodWakeup(VM& vm, const Value* args, int count, Value& result) {
    Thread* t = nullptr;
    if (!threadSelf(vm, args, t)) return false;
    // wakeup() without an argument makes the suspend answer null.
    const Value v = count >= 2 ? args[1] : Value();
    return t->wakeup(v, result);
}

bool threadMethodGetStatus(VM& vm, const Value* args, int /*count*/, Value& result) {
    Thread* t = nullptr;
    if (!threadSelf(vm, args, t)) return false;
    result = vm.makeString(Thread::statusName(t->status()));
    if (result.isNull()) {
        raiseError(vm, "out of memory");
        return false;
    }
    return true;
}

}  // namespace sq
