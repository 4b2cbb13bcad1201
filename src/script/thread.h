// Threads (coroutines): a function run on a value stack, frames and try regions of its own, which
// it can leave by suspending and later continue from. While a thread runs, its stack, frames,
// try regions and top are exchanged with the VM's, so the interpreter runs unchanged on them; the
// thread then holds its caller's, which stay roots of the VM, not references of the thread.
// Collectable: a suspended thread's stack may lead back to the thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "array.h"
#include "exec.h"
#include "memory.h"
#include "object.h"
#include "value.h"

namespace sq {

enum class ThreadStatus : std::uint8_t { Idle, Running, Suspended };

class Thread final : public Object {
public:
    // An idle thread that will run function (a closure or a native). Null when memory fails.
    static Value create(VM& vm, const Value& function);

    ThreadStatus status() const { return m_status; }
    // "idle", "running" or "suspended".
    static const char* statusName(ThreadStatus status);

    // Starts an idle thread: function(args...) with the root table as this. The outcome is the
    // function's value (idle again) or the value given to suspend (suspended); false with the
    // error in flight (the thread idle, its frames dropped).
    bool start(const Value* args, int count, Value& result);
    // Continues a suspended thread; its suspend answers value. Outcome as start.
    bool wakeup(const Value& value, Value& result);
    // Called by suspend(v) in the running thread (the innermost one): false with the error raised
    // when anything but this thread's own script frames lies between.
    static bool requestSuspend(VM& vm, const Value& value);

    void clearReferences() override;
    void visitReferences(ReferenceVisitor visit, void* user) const override;

private:
    explicit Thread(VM& vm);
    ~Thread() override = default;
    void destroy() override;

    // Exchanges this thread's stack, frames, try regions and top with the VM's.
    void exchange();
    // Runs the exchanged-in frames (returnSlot as execThreadRun takes it), then gives the VM its
    // caller's state back and sets the status.
    bool run(bool starting, int argCount, std::size_t returnSlot, Value& result);
    // Drops frames and stack contents (dead generators on them included).
    void reset();

    Value m_function;
    ValueVector m_stack;
    Vector<Frame> m_frames;
    Vector<Trap> m_traps;
    std::size_t m_top = 0;
    Value m_transfer;            // the value suspend hands to call/wakeup
    std::size_t m_wakeSlot = 0;  // where the suspend call's result goes
    bool m_wakeReturns = false;  // the suspend was a tail call: its frame returns on wakeup
    int m_hostDepth = 0;         // the host depth of this thread's run
    Thread* m_caller = nullptr;  // the thread that was running before this one
    ThreadStatus m_status = ThreadStatus::Idle;
};

}  // namespace sq
