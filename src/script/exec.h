// The interpreter's state inside a VM: call frames over the VM's value stack, try regions, the
// error in flight, the call stack recorded for the host, the print function and the instruction
// budget. Internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "array.h"
#include "memory.h"
#include "value.h"

namespace sq {

class VM;
class Generator;
class Thread;

// A call in progress. The callee value sits at stack[funcSlot] (it keeps the function alive);
// R[0] (this) is stack[base], the registers run to top. Extra arguments of a vararg call lie at
// [vargBase, vargBase + vargCount), between the callee and the frame's registers.
struct Frame {
    Object* function;  // Closure or NativeClosure
    std::uint32_t pc;  // next instruction (script frames)
    std::uint32_t vargCount;
    std::size_t funcSlot;
    std::size_t base;
    std::size_t top;
    std::size_t vargBase;
    std::size_t resultSlot;  // where Return stores the value (script callers)
    bool hostEntry;          // returns to the host (or to a native) instead of a script frame
    bool native;
    bool constructing;  // a constructor run by a class call: it returns its this
    bool thenReturn;    // tail-called from a constructor: the caller returns right after it
    // A resumed generator (held by stack[funcSlot] while it runs), else null. loopStep: resumed
    // by a foreach step, whose loop leaves at the caller's exitPc when the generator ends.
    Generator* generator;
    bool loopStep;
    std::uint32_t exitPc;
    std::int32_t hookLine;  // the line of the last line event sent to the debug hook (0: none)
};

// An open try region of frame `frame`: an error lands in R[reg] and resumes at pc `target`.
struct Trap {
    std::uint32_t frame;
    std::uint32_t target;
    std::uint32_t reg;
};

// More nested script calls than this raise "stack overflow".
constexpr std::size_t kMaxCallDepth = 10000;
// More nested host calls (natives calling back into scripts) than this raise
// "native stack overflow".
constexpr int kMaxHostDepth = 100;

struct ExecState {
    explicit ExecState(Memory& memory)
        : frames(memory), traps(memory), recorded(memory), recordedFrames(memory) {}

    Vector<Frame> frames;
    Vector<Trap> traps;
    std::size_t top = 0;  // first unused stack slot; every slot from here on is null
    int hostDepth = 0;    // host calls in progress

    Value error;                    // the value raised
    Value outOfMemory;              // the message, interned before running anything
    std::uint64_t errorSeq = 0;     // counts raised errors
    std::uint64_t recordedSeq = 0;  // the error the recorded stack belongs to
    bool fatal = false;             // the error skips every try region (budget exceeded)
    int silent = 0;  // inside the error handler or the debug hook: their errors record no stack
    ValueVector recorded;  // per frame: name, source, line, local count, then (name, value) pairs
    Vector<std::uint32_t> recordedFrames;  // where each frame starts in recorded

    void (*print)(void* user, const char* text, std::size_t length) = nullptr;
    void* printUser = nullptr;

    // Receives a failed compilation's message, source name, line and column when the compile
    // was asked to raise its errors.
    void (*compileErrorHandler)(void* user, const char* message, const char* source, int line,
                                int column) = nullptr;
    void* compileErrorUser = nullptr;
    // The runtime error handler (a script or native function; null: none), called with the error
    // while the failing frames still exist, for host calls made with raising enabled.
    Value errorHandler;
    // The debug hook (null: none) and whether later compilations emit line events for it.
    // hookOn: a hook is set and not running (it is not called for its own frames).
    Value debugHook;
    bool debugInfo = false;
    bool hookOn = false;
    int hookRunning = 0;
    bool inErrorHandler = false;
    // The runtime error handler sees each raised error (errorSeq) at most once; a native that
    // keeps an error from it (pcall) sets this to the error's errorSeq.
    std::uint64_t handledSeq = 0;
    // A library native's _get/_set that raises an error scripts must see (a blob's "index out
    // of range") sets this to the error's errorSeq: metaGet/metaSet then let it through.
    std::uint64_t keptMetaErrorSeq = ~std::uint64_t{0};
    // The last shape number given to a class (Class::shape): never reused within the VM.
    std::uint64_t classShapes = 0;

    Thread* thread = nullptr;     // the innermost running thread, null in the VM's own flow
    bool suspending = false;      // suspend stopped the running thread's loop
    bool suspendReturns = false;  // ... at a tail call: its frame returns on wakeup

    std::uint64_t budget = 0;  // 0: none
    bool budgetOn = false;
    std::uint64_t remaining = 0;  // instructions left in the outermost call
    // budgetOn || hookOn: the one flag the loop tests per instruction.
    bool stepCheck = false;
};

// Runs a call of the function at stack[funcSlot] with argCount values (this included) after it,
// as a call made by the host or a native: true with the value in result; false with the error in
// the ExecState (frames above the entry already unwound, the stack restored to entry height).
// With raise set, an error that no try region of the call catches goes to the runtime error
// handler first, while its frames still exist.
bool execCall(VM& vm, std::size_t funcSlot, int argCount, Value& result, bool raise = false);

// Runs the frames of the running thread (exchanged into the VM). Starting enters the function at
// stack[0] with argCount values (this included) after it; otherwise the innermost frame goes on,
// first returning the value at returnSlot when that is not SIZE_MAX. True when the thread's base
// frame returned (its value in stack[0]) or a suspend stopped it (ex.suspending); false with the
// error in flight and every frame of the thread dropped.
bool execThreadRun(VM& vm, bool starting, int argCount, std::size_t returnSlot);

// Makes what running needs before anything runs (the "out of memory" message, room for frames
// and try regions), so later calls do not keep blocks they allocated; false when memory fails.
bool execPrepare(VM& vm);

// Makes stack slots up to `size` exist; false when memory fails.
bool execEnsureStack(VM& vm, std::size_t size);

// Sets the error in flight to an interned message ("out of memory" when that fails).
void execSetError(VM& vm, const char* message);

// Sets the debug hook (null removes it).
void execSetDebugHook(VM& vm, const Value& hook);

// Recomputes ExecState::stepCheck after budgetOn or hookOn changed.
inline void execUpdateStepCheck(ExecState& ex) { ex.stepCheck = ex.budgetOn || ex.hookOn; }

}  // namespace sq
