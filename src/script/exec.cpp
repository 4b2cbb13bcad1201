// The interpreter loop: frames on the VM's value stack, calls and tail calls, try regions and
// error unwinding, the instruction budget.
#include "exec.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "api.h"
#include "array.h"
#include "class.h"
#include "closure.h"
#include "default_delegates.h"
#include "exec_meta.h"
#include "function_proto.h"
#include "generator.h"
#include "native.h"
#include "opcodes.h"
#include "ops.h"
#include "string_table.h"
#include "table.h"
#include "vm.h"
#include "weakref.h"

namespace sq {

namespace {

// What an attempted call left behind. Frame: a script frame was pushed and its body has still to
// run in execRun. Done: the call is complete and its value sits in the result slot, as for a
// native function, a freshly made generator or a class without a constructor. Error: the error is
// in ex.error and the callee has left no frame, so the caller can raise or unwind at once.
enum class ExecEnter { Frame, Done, Error };

// The class default delegate's methods (instance(), getattributes() ...) act on the class
// itself, so a call through a class keeps the class as their this.
bool execIsClassDefaultMethod(VM& vm, const Value& callee) {
    // Script closures leave here at once, so the walk below is paid for native callees alone. The
    // walk compares by identity and not by name, so a native function stored in a class under the
    // same name as a default method is not taken for it.
    if (!callee.is(Type::NativeClosure)) return false;
    const Table* methods = vm.defaultDelegate(Type::Class);
    if (methods == nullptr) return false;
    Value key;
    Value method;
    for (std::int32_t pos = methods->next(0, key, method); pos >= 0;
         pos = methods->next(pos, key, method)) {
        if (rawEquals(method, callee)) return true;
    }
    return false;
}

// Nulls [from, to) (nothing when to <= from).
inline void execClearSlots(Value* from, Value* to) {
    for (; from < to; ++from) from->setNull();
}

// The end of the range is cut to the vector's size, so a range that runs past the allocated slots
// clears just the part that exists. With 64 slots, clearing [60, 70) nulls slots 60 to 63.
void execClearRange(ValueVector& stack, std::size_t from, std::size_t to) {
    if (to > stack.size()) to = stack.size();
    // Through a plain pointer: the stores then need no reload of the vector's fields.
    execClearSlots(stack.data() + from, stack.data() + to);
}

// Drops the innermost frame and its traps, nulling its stack slots.
void execPopFrame(VM& vm) {
    // Needs at least one frame: with none, the index would wrap to the largest size_t. Traps carry
    // the index of the frame that set them, so dropping those at this index or above leaves the
    // outer frames' try regions as they are. A generator that is yielding must be marked Suspended
    // before it comes here, or it would be finished.
    ExecState& ex = vm.exec();
    const std::size_t index = ex.frames.size() - 1;
    const Frame& f = ex.frames[index];
    // A generator whose body leaves (return or error) is dead; a suspending one is not running.
    if (f.generator != nullptr && f.generator->state() == GeneratorState::Running)
        f.generator->finish();
    while (!ex.traps.empty() && ex.traps.back().frame >= index) ex.traps.pop();
    // f refers into ex.frames, so both bounds are copied before the pop. ex.top is not changed
    // here; the callers that go on running set it themselves, from the frame below or from a value
    // they saved.
    const std::size_t from = f.funcSlot;
    const std::size_t to = f.top;
    ex.frames.pop();
    // The slots go last, when the frame is already off the list. The range starts at the callee's
    // own slot, so the reference that slot holds goes too, along with this, the extra arguments
    // and the registers.
    execClearRange(vm.stack(), from, to);
}

// Whether v can have metamethods (tables, instances, userdata).
bool execHasMeta(const Value& v) {
    return v.is(Type::Table) || v.is(Type::Instance) || v.is(Type::UserData);
}

// Records the call stack for the host when no try region can catch the error in flight.
void execRecordStack(VM& vm);

// Calls the debug hook as hook(event, source, line, function name) with the root table as this.
// The hook is off while it runs; its errors are dropped (the error in flight is kept).
void execCallDebugHook(VM& vm, const char* event, const FunctionProto* proto, std::int32_t line) {
    ExecState& ex = vm.exec();
    // hookOn, not debugHook, is the test: it is false while a hook runs even though one is
    // installed, which keeps the script calls a hook makes from calling the hook again.
    if (!ex.hookOn) return;
    Value args[4];
    args[0] = vm.makeString(event);
    if (args[0].isNull()) return;  // out of memory: the event is dropped
    args[1] = proto->sourceName;
    args[2] = Value::integer(line);
    args[3] = proto->name;
    // A copy, because the hook may install another hook or remove itself while it runs, and the
    // value being called must outlive that.
    const Value hook = ex.debugHook;
    const Value savedError = ex.error;
    // hookRunning tells execSetDebugHook that a hook set meanwhile must not start yet. silent
    // keeps execRecordStack from replacing the host's recorded stack with one of an error inside
    // the hook. Both are counters, so nested uses balance.
    ++ex.hookRunning;
    ++ex.silent;
    ex.hookOn = false;
    // The loop looks at stepCheck and not at hookOn, so the two have to be brought into line after
    // each change of hookOn, here and again after the call.
    execUpdateStepCheck(ex);
    call(vm, hook, Value(vm.rootTable()), args, 4, nullptr);
    --ex.silent;
    --ex.hookRunning;
    // Worked out afresh rather than put back to true: the hook may have been removed while it ran,
    // and then the events stay off.
    ex.hookOn = ex.hookRunning == 0 && !ex.debugHook.isNull();
    execUpdateStepCheck(ex);
    ex.error = savedError;
}

// The "r" event of the innermost (script) frame, about to return.
void execHookReturn(VM& vm) {
    // The innermost frame must be a script frame, since its function is cast to Closure without a
    // check. The hook call can grow the frames and the stack, so callers inside execRun fetch f
    // and R again afterwards.
    const Frame& f = vm.exec().frames[vm.exec().frames.size() - 1];
    const FunctionProto* proto = static_cast<Closure*>(f.function)->proto();
    // pc already points past the running instruction, so the one before it gives the line: with pc
    // 7, the line of instruction 6. A frame that has not started has pc 0 and reports instruction
    // 0.
    execCallDebugHook(vm, "r", proto, proto->lineAt(f.pc > 0 ? f.pc - 1 : 0));
}

// Hands the error in flight to the runtime error handler while its frames still exist: once per
// error, not for an error a native marked handled, not from inside the handler. The handler's own
// errors are dropped; the original error stays in flight.
void execCallErrorHandler(VM& vm) {
    ExecState& ex = vm.exec();
    // errorSeq numbers the errors, and handledSeq holds the number last given to the handler.
    // Equal numbers mean that this error has had its turn, which matters when it passes through
    // several nested host calls on its way out.
    if (ex.errorHandler.isNull() || ex.inErrorHandler || ex.handledSeq == ex.errorSeq) return;
    ex.handledSeq = ex.errorSeq;
    const Value handler = ex.errorHandler;
    const Value error = ex.error;
    // fatal is cleared for the length of the call because execRun ignores try regions while it is
    // set: the handler's own try blocks would not work. It is put back below, so the original
    // error still cannot be caught.
    const bool fatal = ex.fatal;
    // Remembered as a yes or no, not as a number, because errors inside the handler move errorSeq
    // on. If error 5 was recorded and the handler raised two more, errorSeq is 7 and both
    // handledSeq and recordedSeq become 7. The stack recorded for the original error then still
    // counts as its own and is not recorded again.
    const bool recorded = ex.recordedSeq == ex.errorSeq;
    ex.inErrorHandler = true;
    ex.fatal = false;
    ++ex.silent;
    call(vm, handler, Value(vm.rootTable()), &error, 1, nullptr);
    --ex.silent;
    ex.inErrorHandler = false;
    ex.error = error;
    ex.fatal = fatal;
    // Errors inside the handler advanced the count: the one in flight takes the current number.
    ex.handledSeq = ex.errorSeq;
    if (recorded) ex.recordedSeq = ex.errorSeq;
}

// Starts a call of the script function closure at stack[funcSlot] (see execEnter).
ExecEnter execEnterClosure(VM& vm, Closure* closure, std::size_t funcSlot, int argCount,
                           std::size_t resultSlot, bool hostEntry) {
    ExecState& ex = vm.exec();
    // The layout from funcSlot up is the callee, this, the parameters, then the remaining
    // registers. The frame's base is the slot of this, so register 0 is this and parameter j is
    // register j + 1.
    FunctionProto* proto = closure->proto();
    const std::uint32_t n = proto->paramCount;
    const std::uint32_t d = proto->defaultCount;
    // argCount includes this, so it must be at least 1; with 0 the unsigned count would wrap to a
    // huge number.
    const auto nargs = static_cast<std::uint32_t>(argCount - 1);
    // The last d of the n parameters may be left out. With n = 3 and d = 1, two arguments pass (2
    // + 1 is not below 3), one fails (1 + 1 is), and four fail unless the function takes variable
    // arguments.
    if (nargs + d < n || (!proto->varargs && nargs > n)) {
        execSetError(vm, "wrong number of parameters");
        return ExecEnter::Error;
    }
    // This and the checks after it come before the frame is pushed, so a refused call leaves no
    // frame to undo.
    if (ex.frames.size() >= kMaxCallDepth) {
        execSetError(vm, "stack overflow");
        return ExecEnter::Error;
    }
    std::size_t base = funcSlot + 1;
    std::size_t vargBase = 0;
    std::uint32_t vargCount = 0;
    // Surplus arguments stay where they are and the frame is based above them. With funcSlot 10, n
    // = 1 and three arguments, this is at 11, the parameter at 12 and the extras at 13 and 14:
    // vargCount is 2, vargBase 13 and base 15. Without extras the base stays at funcSlot + 1 and
    // nothing is moved.
    if (proto->varargs && nargs > n) {
        vargCount = nargs - n;
        vargBase = funcSlot + 2 + n;
        base = vargBase + vargCount;
    }
    const std::size_t newTop = base + proto->registerCount;
    const std::size_t savedTop = ex.top;
    // Growing may move the whole stack, which is why this function keeps slots as indices and
    // forms no pointer into the stack before this point.
    if (newTop > vm.stack().size() && !execEnsureStack(vm, newTop)) {
        execSetError(vm, "out of memory");
        return ExecEnter::Error;
    }
    // Pushed with every field given: each is written once (a blank frame grown in place costs a
    // memset call before the fields).
    const std::size_t frameTop = newTop > ex.top ? newTop : ex.top;
    if (!ex.frames.push(Frame{closure, 0, vargCount, funcSlot, base, frameTop, vargBase, resultSlot,
                              hostEntry, false, false, false, nullptr, false, 0, 0})) {
        execSetError(vm, "out of memory");
        return ExecEnter::Error;
    }
    ValueVector& stack = vm.stack();
    if (vargCount > 0) {
        // Moves this and the n declared parameters, n + 1 values, up to the new base. In the
        // example above slots 11 and 12 go to 15 and 16, leaving nothing behind in the old places.
        for (std::uint32_t j = 0; j <= n; ++j) stack[base + j] = std::move(stack[funcSlot + 1 + j]);
    }
    // Fills the parameters the call left out. Defaults belong to the last d parameters, so
    // parameter j takes default j - (n - d): with n = 3, d = 2 and two arguments, j = 2 takes
    // defaults()[1]. The count check above ensures that j is not below n - d.
    for (std::uint32_t j = nargs; j < n; ++j) {
        stack[base + 1 + j] = closure->defaults()[j - (n - d)];
    }
    // A bound closure runs on its environment (null once that has gone).
    if (closure->bound()) stack[base] = closure->env().as<WeakRef>()->get();
    // Registers past the parameters start null (they may hold the caller's temporaries).
    const std::size_t paramEnd = base + 1 + n;
    // ex.top still holds the caller's top here, so it must be raised after this line, not before.
    // Slots above the old top need no work: frames null theirs on leaving, and everything from the
    // old top up is taken to be null already.
    execClearRange(stack, paramEnd, ex.top < newTop ? ex.top : newTop);
    ex.top = frameTop;
    if (proto->generator) {
        // The body does not run yet: the bound frame becomes a suspended generator.
        const std::size_t slots = newTop - funcSlot - 1;
        Value gen = Generator::create(vm, closure, slots);
        if (gen.isNull()) {
            // The frame is already on the list, so it has to be taken off and ex.top put back
            // before the error is set. No generator is attached to it yet, so the pop finishes
            // nothing.
            execPopFrame(vm);
            ex.top = savedTop;
            execSetError(vm, "out of memory");
            return ExecEnter::Error;
        }
        auto* g = gen.as<Generator>();
        for (std::size_t j = 0; j < slots; ++j)
            g->registers()[j] = std::move(stack[funcSlot + 1 + j]);
        // Offsets from funcSlot, not absolute slots, because a resume may place the frame
        // elsewhere. A body bound at funcSlot 10 with base 15 stores 5, and when resumed at
        // funcSlot 40 gets base 45.
        g->baseOffset = static_cast<std::uint32_t>(base - funcSlot);
        g->vargOffset = vargCount > 0 ? static_cast<std::uint32_t>(vargBase - funcSlot) : 0;
        g->vargCount = vargCount;
        execPopFrame(vm);
        ex.top = savedTop;
        // Stored after the pop on purpose: a host call passes the callee's slot as the result
        // slot, and the pop nulls that slot.
        vm.stack()[resultSlot] = std::move(gen);
        return ExecEnter::Done;
    }
    // Reported once the frame is complete, so the hook sees a consistent call stack. The hook may
    // move the stack, and execRun therefore recomputes its pointers after a Frame result.
    if (ex.hookOn) execCallDebugHook(vm, "c", proto, proto->lineAt(0));
    return ExecEnter::Frame;
}

// Starts a call of stack[funcSlot] with argCount values (this included) after it.
ExecEnter execEnter(VM& vm, std::size_t funcSlot, int argCount, std::size_t resultSlot,
                    bool hostEntry) {
    // Sorts the call by the callee's type. Script closures get a frame to be run later; native
    // functions run to their end right here; a class builds an instance first; tables, instances
    // and userdata go to their _call. Any other type, or an object without a _call, ends in the
    // error at the bottom.
    ExecState& ex = vm.exec();
    const Value& callee = vm.stack()[funcSlot];
    if (callee.is(Type::Closure))
        return execEnterClosure(vm, callee.as<Closure>(), funcSlot, argCount, resultSlot,
                                hostEntry);
    if (callee.is(Type::NativeClosure)) {
        auto* native = callee.as<NativeClosure>();
        // Count and types are checked before the frame is pushed, so these errors are reported
        // against the caller. acceptsTypes puts its complaint into message, which is copied into a
        // script string before the buffer goes.
        if (!native->acceptsCount(argCount)) {
            execSetError(vm, "wrong number of parameters");
            return ExecEnter::Error;
        }
        char message[256];
        if (!native->acceptsTypes(vm.stack().data() + funcSlot + 1, argCount, message,
                                  sizeof message)) {
            execSetError(vm, message);
            return ExecEnter::Error;
        }
        if (ex.frames.size() >= kMaxCallDepth) {
            execSetError(vm, "stack overflow");
            return ExecEnter::Error;
        }
        const std::size_t argEnd = funcSlot + 1 + static_cast<std::size_t>(argCount);
        const std::size_t savedTop = ex.top;
        // A blank frame with the needed fields filled in afterwards: it has no generator, no extra
        // arguments and no flags beyond those set here. It exists so that the native function
        // counts towards the call depth and shows up in a recorded stack.
        if (!ex.frames.push(Frame{})) {
            execSetError(vm, "out of memory");
            return ExecEnter::Error;
        }
        Frame& frame = ex.frames.back();
        frame.function = native;
        frame.funcSlot = funcSlot;
        frame.base = funcSlot + 1;
        frame.top = argEnd > ex.top ? argEnd : ex.top;
        frame.resultSlot = resultSlot;
        frame.hostEntry = hostEntry;
        frame.native = true;
        ex.top = frame.top;
        Value result;
        const bool ok = native->function()(vm, vm.stack().data() + funcSlot + 1, argCount, result);
        // Before the pop, while the native function's own frame can still be recorded as the
        // innermost one.
        if (!ok) execRecordStack(vm);
        ex.frames.pop();
        ex.top = savedTop;
        // The callee, this and the arguments go now, as a script frame's slots do on return:
        // an object the caller has dropped dies here, not when the slot is next reused.
        execClearRange(vm.stack(), funcSlot, argEnd);
        if (!ok) return ExecEnter::Error;
        // After the clearing above, since resultSlot can be funcSlot itself; the other order would
        // null the result.
        vm.stack()[resultSlot] = std::move(result);
        return ExecEnter::Done;
    }
    if (callee.is(Type::Class)) {
        // A class call makes an instance and runs the constructor on it, if any.
        if (callee.as<Class>()->constructionError() != nullptr) {
            execSetError(vm, callee.as<Class>()->constructionError());
            return ExecEnter::Error;
        }
        Value instance = Instance::create(vm, callee.as<Class>());
        if (instance.isNull()) {
            execSetError(vm, "out of memory");
            return ExecEnter::Error;
        }
        Value ctor = callee.as<Class>()->constructor();
        if (ctor.isNull()) {
            // Without a constructor there is nothing to take arguments, so a count other than 1
            // (this alone) is an error.
            if (argCount != 1) {
                execSetError(vm, "wrong number of parameters");
                return ExecEnter::Error;
            }
            vm.stack()[resultSlot] = std::move(instance);
            return ExecEnter::Done;
        }
        // Refused before the recursive call below, which would otherwise take the class branch
        // again and build an instance of that other class.
        if (ctor.is(Type::Class)) {
            execSetError(vm, "attempt to call 'class'");
            return ExecEnter::Error;
        }
        ValueVector& stack = vm.stack();
        // The constructor replaces the class in the callee's slot and the new instance replaces
        // this, so the arguments need not move. callee refers to this very slot: from here on it
        // is no longer the class.
        stack[funcSlot] = std::move(ctor);
        stack[funcSlot + 1] = instance;
        const ExecEnter e = execEnter(vm, funcSlot, argCount, resultSlot, hostEntry);
        // A constructor's own return value does not count. A script constructor is marked, so that
        // the return hands back its this; one that has already finished gets its result
        // overwritten with the instance on the next line.
        if (e == ExecEnter::Frame) ex.frames[ex.frames.size() - 1].constructing = true;
        if (e == ExecEnter::Done) vm.stack()[resultSlot] = std::move(instance);
        return e;
    }
    if (execHasMeta(callee)) {
        // _call gets the call's this first, the object as its own this.
        Value out;
        // When the object has no such metamethod the result is None, and control falls through to
        // the same error that a number or a string gives.
        const MetaResult r = metaCall(vm, callee, vm.stack().data() + funcSlot + 1, argCount, out);
        if (r == MetaResult::Error) return ExecEnter::Error;
        if (r == MetaResult::Done) {
            vm.stack()[resultSlot] = std::move(out);
            return ExecEnter::Done;
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "attempt to call '%s'", typeName(callee.type()));
    execSetError(vm, text);
    return ExecEnter::Error;
}

// ok stays false after the first failed push, so a run of calls can be made without testing each
// one; the caller looks at it once at the end.
void execRecordValue(VM& vm, const Value& v, bool& ok) {
    if (ok && !vm.exec().recorded.push(v)) ok = false;
}

void execRecordStack(VM& vm) {
    ExecState& ex = vm.exec();
    // One record per error: an error passing outward through several calls keeps the stack of the
    // place where it began. silent is above 0 inside the debug hook and the error handler, whose
    // errors are dropped.
    if (ex.recordedSeq == ex.errorSeq || ex.silent > 0) return;
    // A try region anywhere on this thread, even one outside the current host call, may still
    // catch the error, so nothing is recorded yet. A fatal error skips the regions and is recorded
    // at once.
    if (!ex.traps.empty() && !ex.fatal) return;
    ex.recordedSeq = ex.errorSeq;
    ex.recorded.clear();
    ex.recordedFrames.clear();
    bool ok = true;
    for (std::size_t i = ex.frames.size(); i-- > 0 && ok;) {
        const Frame& f = ex.frames[i];
        // Notes where this frame's values begin in the flat list. The frames go in from the
        // innermost outwards.
        if (!ex.recordedFrames.push(static_cast<std::uint32_t>(ex.recorded.size()))) break;
        if (f.native) {
            auto* native = static_cast<NativeClosure*>(f.function);
            // A frame takes four values, then a name and a value for each live local: function
            // name, source, line, number of locals. A native function has no line or locals, shown
            // as -1 and 0.
            execRecordValue(vm, vm.makeString(native->name()), ok);
            execRecordValue(vm, vm.makeString("NATIVE"), ok);
            execRecordValue(vm, Value::integer(-1), ok);
            execRecordValue(vm, Value::integer(0), ok);
            continue;
        }
        FunctionProto* proto = static_cast<Closure*>(f.function)->proto();
        const std::uint32_t pc = f.pc > 0 ? f.pc - 1 : 0;
        execRecordValue(vm, proto->name, ok);
        execRecordValue(vm, proto->sourceName, ok);
        execRecordValue(vm, Value::integer(proto->lineAt(pc)), ok);
        // The number of live locals is known only after the loop, so a 0 holds its place and is
        // overwritten below. A frame with two live locals takes 4 + 2 * 2 = 8 values.
        const std::size_t countAt = ex.recorded.size();
        execRecordValue(vm, Value::integer(0), ok);
        std::int32_t count = 0;
        for (std::uint32_t l = 0; l < proto->localCount() && ok; ++l) {
            const LocalVarInfo& local = proto->locals()[l];
            // The live range includes startPc and excludes endPc. Registers are reused, so a local
            // outside its range would show some other variable's value.
            if (pc < local.startPc || pc >= local.endPc) continue;
            execRecordValue(vm, local.name, ok);
            execRecordValue(vm, vm.stack()[f.base + local.reg], ok);
            ++count;
        }
        if (ok) ex.recorded[countAt] = Value::integer(count);
    }
    // The second test catches a failed push of a frame's start, which leaves the loop early with
    // ok still true.
    if (!ok || ex.recordedFrames.size() != ex.frames.size()) {
        // Out of memory: no stack rather than a broken one.
        ex.recorded.clear();
        ex.recordedFrames.clear();
    }
}

void execRaise(VM& vm, const OpError& err) { execSetError(vm, err.text); }

// Turns a vargv index into a slot of the value stack. Floats are accepted and converted first.
// With vargBase 13 and vargCount 2, index 1 gives slot 14, while 2 and -1 are out of range.
// vargBase has no meaning when vargCount is 0, and the range test then refuses every index.
bool execVargIndex(const Value& index, const Frame& f, std::size_t& slot, OpError& err) {
    std::int64_t i = 0;
    if (index.is(Type::Integer)) {
        i = index.asInteger();
    } else if (index.is(Type::Float)) {
        i = floatToInteger(index.asFloat());
    } else {
        return opFail(err, "indexing 'vargv' with %s", typeName(index.type()));
    }
    if (i < 0 || i >= f.vargCount) return opFail(err, "vargv index out of range");
    slot = f.vargBase + static_cast<std::size_t>(i);
    return true;
}

// How an instruction's helper ended: done, an OpError to raise, or an error already in flight.
enum class ExecStep { Ok, Fail, Raise };

// None counts as Ok here. Callers with a plain operation to fall back on test for None first; for
// _cloned and _inherited there is nothing to fall back on, and their absence is no error.
ExecStep execMetaStep(MetaResult r) {
    return r == MetaResult::Error ? ExecStep::Raise : ExecStep::Ok;
}

// obj[key] as the reading instructions do it: the plain read, then _get, then the type's default
// delegate, then the root fallback when obj is this.
ExecStep execGet(VM& vm, const Value& obj, const Value& key, const Value& self, Value& out,
                 OpError& err) {
    // Instances skip findSlot and are looked up through their members. One that lacks the key
    // leaves a at Missing and goes on to the metamethod like the other types.
    Access a = Access::Missing;
    if (!obj.is(Type::Instance)) {
        a = findSlot(obj, key, out, err);
    } else if (instanceMemberGet(*obj.as<Instance>(), key, out)) {
        resolveWeakRef(out);
        return ExecStep::Ok;
    }
    if (a == Access::Done) return ExecStep::Ok;
    if (a == Access::Failed) return ExecStep::Fail;
    // The operands may sit on the value stack, which a metamethod call can move.
    const Value object = obj;
    const Value k = key;
    // Compared before the metamethod runs, since obj and self may refer to stack slots that the
    // call moves. After that line the code uses the copies alone.
    const bool isSelf = rawEquals(obj, self);
    const MetaResult r = metaGet(vm, object, k, out);
    if (r != MetaResult::None) return execMetaStep(r);
    if (findDefaultMethod(vm, object, k, out)) return ExecStep::Ok;
    if (isSelf) {
        // The last resort, and just for a read from this: a name that the object lacks is looked
        // up among the globals. A read from some other object fails instead.
        const Value* v = vm.rootTable()->find(k);
        if (v != nullptr) {
            out = *v;
            resolveWeakRef(out);
            return ExecStep::Ok;
        }
    }
    slotReadError(object, k, err);
    return ExecStep::Fail;
}

ExecStep execSet(VM& vm, const Value& obj, const Value& key, const Value& value, const Value& self,
                 OpError& err) {
    // The counterpart of execGet for writes: the plain store, then _set, then the root table when
    // obj is this. There is no step for the default delegates. The value is copied along with the
    // object and key, because it too may sit on the stack that _set can move.
    Access a = Access::Missing;
    if (!obj.is(Type::Instance))
        a = storeSlot(obj, key, value, err);
    else if (instanceFieldSet(*obj.as<Instance>(), key, value))
        return ExecStep::Ok;
    if (a == Access::Done) return ExecStep::Ok;
    if (a == Access::Failed) return ExecStep::Fail;
    const Value object = obj;
    const Value k = key;
    const Value v = value;
    const bool isSelf = rawEquals(obj, self);
    const MetaResult r = metaSet(vm, object, k, v);
    if (r != MetaResult::None) return execMetaStep(r);
    // A null key is not offered to the root table, and a set that returns false counts as not
    // found; both end in the error that slotWriteError words for the object itself.
    if (isSelf && !k.isNull() && vm.rootTable()->set(k, v)) return ExecStep::Ok;
    slotWriteError(object, k, err);
    return ExecStep::Fail;
}

// a op b: a metamethod of the left operand (or _tostring in a concatenation) first.
ExecStep execArith(VM& vm, ArithOp op, const Value& a, const Value& b, Value& out, OpError& err) {
    // Either operand being an object is enough to ask metaArith, and None sends the pair on to
    // plain arithmetic. Two plain values skip the metamethod question altogether.
    if (execHasMeta(a) || execHasMeta(b)) {
        const MetaResult r = metaArith(vm, op, a, b, out);
        if (r != MetaResult::None) return execMetaStep(r);
    }
    return arith(vm, op, a, b, out, err) ? ExecStep::Ok : ExecStep::Fail;
}

// A closure of proto made in a frame with registers regs; its defaults are in defaults[].
bool execMakeClosure(VM& vm, FunctionProto* proto, const Value* regs, const Value* defaults,
                     const Closure* outer, Value& out, OpError& err) {
    Closure* closure = Closure::create(vm, proto);
    if (closure == nullptr) return opOutOfMemory(err);
    // Holds the closure from here on, so the early return below releases the half-filled one. out
    // is written at the very end and receives a complete closure.
    Value held(closure);
    for (std::uint32_t i = 0; i < proto->freeVarCount(); ++i) {
        const FreeVarInfo& info = proto->freeVars()[i];
        Value& slot = closure->freeVars()[i];
        switch (info.source) {
            case FreeVarSource::Local:
                // The value is taken as it is now: a later assignment to that register does not
                // show inside the closure.
                slot = regs[info.index];
                break;
            case FreeVarSource::Free:
                // A variable of a function further out is handed down through the enclosing
                // closure's own list, so outer must be the closure that is running.
                slot = outer->freeVars()[info.index];
                break;
            case FreeVarSource::Named:
                // A plain read (no _get): regs must stay where they are during the loop.
                if (getSlot(regs[0], info.name, slot, err) != Access::Done) {
                    // A name found neither as a local nor in the enclosing function is looked up
                    // in this first, then among the globals, at the moment the closure is made.
                    const Value* v = vm.rootTable()->find(info.name);
                    if (v == nullptr || info.name.isNull()) return false;
                    slot = *v;
                    resolveWeakRef(slot);
                }
                break;
        }
    }
    for (std::uint32_t i = 0; i < proto->defaultCount; ++i) {
        // The compiler's layout puts the default values in consecutive registers right after the
        // closure's own; the caller passes the address of the first.
        closure->defaults()[i] = defaults[i];
    }
    out = std::move(held);
    return true;
}

// Continues the generator gen in a new frame at the stack top; what it yields or returns goes
// to resultSlot. A foreach step (loopStep) leaves its loop at exitPc when the generator ends.
bool execResume(VM& vm, Value gen, std::size_t resultSlot, bool loopStep, std::uint32_t exitPc,
                OpError& err) {
    // gen is taken by value, so the generator stays alive however the register it came from
    // changes. The state tests allow Suspended alone: a generator that resumes itself, directly or
    // through another function, finds itself Running and is refused.
    ExecState& ex = vm.exec();
    if (!gen.is(Type::Generator))
        return opFail(err, "trying to resume a '%s',only generators can be resumed",
                      typeName(gen.type()));
    auto* g = gen.as<Generator>();
    if (g->state() == GeneratorState::Dead) return opFail(err, "resuming dead generator");
    if (g->state() == GeneratorState::Running) return opFail(err, "resuming active generator");
    if (ex.frames.size() >= kMaxCallDepth) return opFail(err, "stack overflow");
    ValueVector& saved = g->registers();
    const std::size_t callerTop = ex.frames.empty() ? 0 : ex.frames[ex.frames.size() - 1].top;
    // The new frame starts above both ex.top and the caller's top, so that it overlaps no slot in
    // use.
    const std::size_t funcSlot = ex.top > callerTop ? ex.top : callerTop;
    const std::size_t top = funcSlot + 1 + saved.size();
    // Room for the stack, the frame and the traps is found before anything changes. Running out of
    // memory here leaves the generator suspended with its registers and try regions intact.
    if (!execEnsureStack(vm, top) || !ex.frames.reserve(ex.frames.size() + 1) ||
        !ex.traps.reserve(ex.traps.size() + g->traps().size()))
        return opOutOfMemory(err);
    const Frame frame{g->closure(),
                      g->pc,
                      g->vargCount,
                      funcSlot,
                      funcSlot + g->baseOffset,
                      top,
                      funcSlot + g->vargOffset,
                      resultSlot,
                      false,
                      false,
                      false,
                      false,
                      g,
                      loopStep,
                      exitPc,
                      0};
    // Room is reserved: these pushes do not fail.
    ex.frames.push(frame);
    const auto index = static_cast<std::uint32_t>(ex.frames.size() - 1);
    // The saved try regions come back tied to the frame's present index, which may differ from the
    // one they had before the yield. They go back in the order they were saved, so the innermost
    // is again on top.
    for (const GeneratorTrap& t : g->traps()) ex.traps.push(Trap{index, t.target, t.reg});
    g->traps().clear();
    ValueVector& stack = vm.stack();
    // Moved, not copied, so while the body runs its values live on the stack alone. The store
    // keeps its size, which the next yield uses as its count.
    for (std::size_t j = 0; j < saved.size(); ++j) stack[funcSlot + 1 + j] = std::move(saved[j]);
    // The callee's slot holds the generator itself, not its closure. This keeps it alive for as
    // long as its frame is on the stack, even if the script drops its last reference meanwhile.
    stack[funcSlot] = std::move(gen);
    ex.top = top;
    // Set before the hook can run script code, so that code finds the generator Running and cannot
    // resume it a second time.
    g->setState(GeneratorState::Running);
    if (ex.hookOn)
        execCallDebugHook(vm, "c", g->closure()->proto(), g->closure()->proto()->lineAt(g->pc));
    return true;
}

// Means that no value is waiting to be returned. The largest size_t cannot be a real stack slot.
constexpr std::size_t kExecNoSlot = SIZE_MAX;

// The running instruction as one word, its fields taken out where used: held as five separate
// fields it kept five registers busy in the loop, which then spilled the pc and the code.
struct ExecInsn {
    // From the lowest bits up: the opcode in 8 bits, k in 8, then a, b and c in 16 each. bx reads
    // b and c together as one 32-bit number, so an instruction has either b and c or bx: b = 2
    // with c = 1 reads as bx 65538. sbx is the same bits taken as signed, used for jumps and
    // integer literals.
    std::uint64_t w;

    static ExecInsn load(const Instruction& in) {
        return ExecInsn{std::bit_cast<std::uint64_t>(in)};
    }
    Op op() const { return static_cast<Op>(static_cast<std::uint8_t>(w)); }
    std::uint8_t k() const { return static_cast<std::uint8_t>(w >> 8); }
    std::uint16_t a() const { return static_cast<std::uint16_t>(w >> 16); }
    std::uint16_t b() const { return static_cast<std::uint16_t>(w >> 32); }
    std::uint16_t c() const { return static_cast<std::uint16_t>(w >> 48); }
    std::uint32_t bx() const { return static_cast<std::uint32_t>(w >> 32); }
    std::int32_t sbx() const { return static_cast<std::int32_t>(bx()); }
};
static_assert(sizeof(Instruction) == 8 && offsetof(Instruction, a) == 2 &&
                  offsetof(Instruction, b) == 4 && offsetof(Instruction, c) == 6,
              "ExecInsn reads the fields of a little-endian instruction word");

// Labels as values (the threaded dispatch below) are a GNU extension.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"

// Runs script frames until the frame at index `entry` (a host entry) returns, or until a suspend
// of the running thread stops it (ex.suspending). With returnSlot set, the innermost frame first
// returns the value there (a thread woken where its suspend was a tail call). With toHandler set,
// an error no try region of this run catches goes to the runtime error handler before unwinding.
// noexcept: the loop keeps no unwinding paths (which cost it registers), and a host function
// that throws ends the program here rather than leaving the frames half unwound.
bool execRun(VM& vm, std::size_t entry, std::size_t returnSlot, bool toHandler) noexcept {
    ExecState& ex = vm.exec();
    // The reference to the vector stays good throughout, but R points into its storage and f into
    // that of the frames. A step that may run script code or push a frame can make both stale,
    // which is why the pair f and R is fetched again after such steps.
    ValueVector& stack = vm.stack();
    OpError err;
    // Results that come from a helper land here first and go to their register afterwards, when R
    // is known to be current. On the way to doReturn it carries the value being returned.
    Value tmp;
    ExecStep step = ExecStep::Ok;
    Frame* f;
    const Instruction* code;
    const Value* K;
    MemberCacheEntry* MC;  // the member cache of the running prototype, one entry per instruction
    Value* R;
    ExecInsn i{};
    // The running frame's pc, kept beside f->pc (written, seldom read back) so that the next
    // fetch does not wait for the last store. Both move together on the quick paths; the loop's
    // top reads f->pc again, so any other path changes f->pc alone.
    std::uint32_t pc = 0;
    bool cmpResult = false;
    // Threaded dispatch: each hot instruction jumps straight to the next one's code while no
    // per-instruction check is on; otherwise it goes round the loop (budget, line events).
#define SQ_EXEC_LABEL(name) execOp##name:
// Paths only errors and metamethods reach (GCC takes the attribute on a label; clang does not).
#if defined(__clang__)
#define SQ_EXEC_COLD
#else
#define SQ_EXEC_COLD __attribute__((cold))
#endif
    // Two rows: the instructions' code, then (while a per-instruction check is on) the check
    // for every instruction. Choosing the row by index keeps the jump free of a branch, so that
    // each instruction's code ends in a jump of its own.
#define SQ_EXEC_ADDRESS(name) &&execOp##name,
#define SQ_EXEC_CHECK(name) &&execStepCheck,
    static const void* const kExecLabels[] = {SQ_OPCODES(SQ_EXEC_ADDRESS) && execOpCount,
                                              SQ_OPCODES(SQ_EXEC_CHECK) && execStepCheck};
#undef SQ_EXEC_CHECK
#undef SQ_EXEC_ADDRESS
    // The length of one row: one entry per opcode and one for Op::Count. stepCheck, as 0 or 1,
    // picks the row and the opcode the entry in it, so SQ_OPCODES must list the instructions in
    // the order of their Op values.
    constexpr std::size_t kExecRow = static_cast<std::size_t>(Op::Count) + 1;
// f->pc is stored before the instruction runs and then points at the one after it. Calls rely on
// this for the place to return to, line lookups use f->pc - 1, and the member cache entry of the
// running instruction is MC[pc - 1].
#define SQ_EXEC_NEXT()                                                        \
    {                                                                         \
        i = ExecInsn::load(code[pc]);                                         \
        f->pc = ++pc;                                                         \
        goto* kExecLabels[static_cast<std::size_t>(ex.stepCheck) * kExecRow + \
                          static_cast<std::uint8_t>(i.op())];                 \
    }

    // The running prototype's code, literals and member cache, always set together.
#define SQ_EXEC_USE(proto)                       \
    {                                            \
        const FunctionProto* running_ = (proto); \
        code = running_->code();                 \
        K = running_->literals();                \
        MC = running_->memberCache();            \
    }

// Entered at the start and after each change of the innermost frame. It derives f, the code, the
// literals and R from the frames anew, so a step that pushed or popped a frame has just to jump
// here.
reload:
    // A suspend leaves the thread's frames as they are.
    if (ex.suspending) return true;
    f = &ex.frames[ex.frames.size() - 1];
    SQ_EXEC_USE(static_cast<Closure*>(f->function)->proto());
    R = stack.data() + f->base;
    // Used up on the first pass: the slot is reset before the return, or each later reload would
    // return from another frame.
    if (returnSlot != kExecNoSlot) {
        tmp = stack[returnSlot];
        returnSlot = kExecNoSlot;
        goto doReturn;
    }

    for (;;) {
        if (ex.stepCheck) {
            if (ex.budgetOn) {
                // The test comes before the count goes down, so a budget of 2 runs two
                // instructions and stops at the third.
                if (ex.remaining == 0) {
                    // Marked fatal so that no try region of the script can catch it and carry on.
                    ex.fatal = true;
                    execSetError(vm, "instruction budget exceeded");
                    // The instruction has not been fetched yet, so pc still points at it. Moving
                    // on by one makes f->pc - 1 name it, as the stack record expects.
                    ++f->pc;
                    goto raise;
                }
                --ex.remaining;
            }
            const FunctionProto* running = static_cast<Closure*>(f->function)->proto();
            if (ex.hookOn && running->debugInfo) {
                const std::int32_t line = running->lineAt(f->pc);
                // One event per change of line within a frame, not one per instruction. A loop
                // written on a single line is therefore reported once, until the frame goes to
                // another line.
                if (line != f->hookLine) {
                    // Written before the call, through f, because the hook may move the frames and
                    // leave f stale.
                    f->hookLine = line;
                    execCallDebugHook(vm, "l", running, line);
                    f = &ex.frames[ex.frames.size() - 1];
                    R = stack.data() + f->base;
                }
            }
        }
        {
            pc = f->pc;
            i = ExecInsn::load(code[pc]);
            f->pc = ++pc;
            // An instruction is reached from this switch or by a direct jump to its label, so no
            // code may be placed between a case and its label: the jump would pass it by. An
            // instruction ends with SQ_EXEC_NEXT when it kept pc current, and with break when
            // f->pc has to be read again.
            switch (i.op()) {
                case Op::LoadLiteral:
                    SQ_EXEC_LABEL(LoadLiteral)
                    R[i.a()] = K[i.bx()];
                    SQ_EXEC_NEXT();
                case Op::LoadInt:
                    SQ_EXEC_LABEL(LoadInt)
                    R[i.a()].setInteger(i.sbx());
                    SQ_EXEC_NEXT();
                case Op::LoadFloat:
                    SQ_EXEC_LABEL(LoadFloat)
                    R[i.a()].setFloat(std::bit_cast<float>(i.bx()));
                    SQ_EXEC_NEXT();
                case Op::LoadBool:
                    SQ_EXEC_LABEL(LoadBool)
                    R[i.a()].setBool(i.k() != 0);
                    SQ_EXEC_NEXT();
                // Clears b registers in a row from a: with a = 4 and b = 3, R[4], R[5] and R[6].
                case Op::LoadNull:
                    SQ_EXEC_LABEL(LoadNull)
                    for (std::uint32_t j = 0; j < i.b(); ++j) R[i.a() + j].setNull();
                    break;
                case Op::LoadRoot:
                    SQ_EXEC_LABEL(LoadRoot)
                    R[i.a()] = Value(vm.rootTable());
                    break;
                case Op::Move:
                    SQ_EXEC_LABEL(Move)
                    R[i.a()] = R[i.b()];
                    SQ_EXEC_NEXT();
                case Op::GetFree:
                    SQ_EXEC_LABEL(GetFree)
                    R[i.a()] = static_cast<Closure*>(f->function)->freeVars()[i.b()];
                    SQ_EXEC_NEXT();
                // Quick paths: an element of an array, a table's own slot (a weak reference
                // read goes the long way, which resolves it).
                case Op::Get:
                    SQ_EXEC_LABEL(Get)
                    if (R[i.b()].is(Type::Array) && R[i.c()].is(Type::Integer)) {
                        const ValueVector& items = R[i.b()].as<Array>()->values();
                        // The cast lets one comparison cover both ends: index -1 becomes
                        // 4294967295 and fails the size test. Such an index goes on to execGet,
                        // which deals with it.
                        const auto index = static_cast<std::uint32_t>(R[i.c()].asInteger());
                        if (index < items.size() && !items[index].is(Type::WeakRef)) {
                            R[i.a()] = items[index];
                            SQ_EXEC_NEXT();
                        }
                    }
                    // The long way delivers into tmp and not into R[a], because a metamethod may
                    // move the stack while it runs; stepResult stores the value once R is right
                    // again.
                    step = execGet(vm, R[i.b()], R[i.c()], R[0], tmp, err);
                    goto stepResult;
                case Op::GetK:
                    SQ_EXEC_LABEL(GetK)
                    if (R[i.b()].is(Type::Table)) {
                        // The cache entry's index is a node hint here (shape 0 so that no
                        // instance takes it for a member index).
                        const Table* t = R[i.b()].as<Table>();
                        // pc has already moved past this instruction, hence the - 1. The entry
                        // belongs to the instruction, not to a table.
                        MemberCacheEntry& mc = MC[pc - 1];
                        // findAtNode is given the key as well as the hinted place, and null sends
                        // the read to a full lookup. A successful one leaves its node as the hint
                        // for the next run, so a loop that reads the same name from one table does
                        // the full lookup once.
                        const Value* v = t->findAtNode(K[i.c()], mc.index);
                        if (v == nullptr) {
                            std::uint32_t node = 0;
                            v = t->findNodeOf(K[i.c()], node);
                            if (v != nullptr) {
                                mc.shape = 0;
                                mc.index = node;
                            }
                        }
                        if (v != nullptr && !v->is(Type::WeakRef)) {
                            R[i.a()] = *v;
                            SQ_EXEC_NEXT();
                        }
                    }
                    if (R[i.b()].is(Type::Instance)) {
                        const Value* v =
                            instanceMemberCached(*R[i.b()].as<Instance>(), K[i.c()], MC[pc - 1]);
                        if (v != nullptr && !v->is(Type::WeakRef)) {
                            R[i.a()] = *v;
                            SQ_EXEC_NEXT();
                        }
                    }
                    step = execGet(vm, R[i.b()], K[i.c()], R[0], tmp, err);
                    goto stepResult;
                case Op::Set:
                    SQ_EXEC_LABEL(Set)
                    if (R[i.a()].is(Type::Array) && R[i.b()].is(Type::Integer)) {
                        ValueVector& items = R[i.a()].as<Array>()->values();
                        const auto index = static_cast<std::uint32_t>(R[i.b()].asInteger());
                        // An index outside the array is not an append: it goes to execSet like the
                        // other unusual cases. Unlike the read, a slot holding a weak reference is
                        // fine here, since it is simply replaced.
                        if (index < items.size()) {
                            items[index] = R[i.c()];
                            SQ_EXEC_NEXT();
                        }
                    }
                    step = execSet(vm, R[i.a()], R[i.b()], R[i.c()], R[0], err);
                    goto stepDone;
                case Op::SetK:
                    SQ_EXEC_LABEL(SetK)
                    if (R[i.a()].is(Type::Table) && R[i.a()].as<Table>()->set(K[i.b()], R[i.c()]))
                        SQ_EXEC_NEXT();
                    // A table whose set returned false, and an instance whose cached store did not
                    // succeed, both arrive at execSet below, where metamethods and the root table
                    // get their turn.
                    if (R[i.a()].is(Type::Instance) &&
                        instanceFieldSetCached(*R[i.a()].as<Instance>(), K[i.b()], R[i.c()],
                                               MC[pc - 1]))
                        SQ_EXEC_NEXT();
                    step = execSet(vm, R[i.a()], K[i.b()], R[i.c()], R[0], err);
                    goto stepDone;
                case Op::NewSlot:
                    SQ_EXEC_LABEL(NewSlot)
                    if (R[i.a()].is(Type::Table) || R[i.a()].is(Type::Class)) {
                        const MetaResult r = metaNewSlot(vm, R[i.a()], R[i.b()], R[i.c()]);
                        if (r != MetaResult::None) {
                            step = execMetaStep(r);
                            goto stepDone;
                        }
                    }
                    if (!newSlot(R[i.a()], R[i.b()], R[i.c()], err)) goto fail;
                    break;
                case Op::Delete:
                    SQ_EXEC_LABEL(Delete)
                    if (R[i.b()].is(Type::Table)) {
                        // The result of a delete goes to R[a], whether it comes from the
                        // metamethod or from the plain removal, so both ways leave it in tmp.
                        const MetaResult r = metaDeleteSlot(vm, R[i.b()], R[i.c()], tmp);
                        if (r != MetaResult::None) {
                            step = execMetaStep(r);
                            goto stepResult;
                        }
                    }
                    if (!deleteSlot(R[i.b()], R[i.c()], tmp, err)) goto fail;
                    R[i.a()] = std::move(tmp);
                    break;
                case Op::Add:
                    SQ_EXEC_LABEL(Add)
                    if (R[i.b()].is(Type::Integer) && R[i.c()].is(Type::Integer)) {
                        // Added as unsigned numbers because signed overflow is undefined in C++.
                        // The sum wraps: 2147483647 + 1 gives -2147483648. Subtraction and
                        // multiplication do the same. An integer with a float matches neither
                        // quick test and is left to execArith.
                        R[i.a()].setInteger(static_cast<std::int32_t>(
                            static_cast<std::uint32_t>(R[i.b()].asInteger()) +
                            static_cast<std::uint32_t>(R[i.c()].asInteger())));
                        SQ_EXEC_NEXT();
                    }
                    if (R[i.b()].is(Type::Float) && R[i.c()].is(Type::Float)) {
                        R[i.a()].setFloat(R[i.b()].asFloat() + R[i.c()].asFloat());
                        SQ_EXEC_NEXT();
                    }
                    step = execArith(vm, ArithOp::Add, R[i.b()], R[i.c()], tmp, err);
                    goto stepResult;
                case Op::Sub:
                    SQ_EXEC_LABEL(Sub)
                    if (R[i.b()].is(Type::Integer) && R[i.c()].is(Type::Integer)) {
                        R[i.a()].setInteger(static_cast<std::int32_t>(
                            static_cast<std::uint32_t>(R[i.b()].asInteger()) -
                            static_cast<std::uint32_t>(R[i.c()].asInteger())));
                        SQ_EXEC_NEXT();
                    }
                    if (R[i.b()].is(Type::Float) && R[i.c()].is(Type::Float)) {
                        R[i.a()].setFloat(R[i.b()].asFloat() - R[i.c()].asFloat());
                        SQ_EXEC_NEXT();
                    }
                    step = execArith(vm, ArithOp::Sub, R[i.b()], R[i.c()], tmp, err);
                    goto stepResult;
                case Op::Mul:
                    SQ_EXEC_LABEL(Mul)
                    if (R[i.b()].is(Type::Integer) && R[i.c()].is(Type::Integer)) {
                        R[i.a()].setInteger(static_cast<std::int32_t>(
                            static_cast<std::uint32_t>(R[i.b()].asInteger()) *
                            static_cast<std::uint32_t>(R[i.c()].asInteger())));
                        SQ_EXEC_NEXT();
                    }
                    if (R[i.b()].is(Type::Float) && R[i.c()].is(Type::Float)) {
                        R[i.a()].setFloat(R[i.b()].asFloat() * R[i.c()].asFloat());
                        SQ_EXEC_NEXT();
                    }
                    step = execArith(vm, ArithOp::Mul, R[i.b()], R[i.c()], tmp, err);
                    goto stepResult;
                case Op::Div:
                    SQ_EXEC_LABEL(Div)
                    // Divisors 0 and -1 take the checked path (error, overflow).
                    if (R[i.b()].is(Type::Integer) && R[i.c()].is(Type::Integer) &&
                        static_cast<std::uint32_t>(R[i.c()].asInteger()) + 1u > 1u) {
                        // One unsigned test has ruled out both divisors: 0 + 1 gives 1 and -1 + 1
                        // wraps to 0, neither above 1, while 5 gives 6 and -2 gives 4294967295.
                        // The quotient is cut towards zero, so -7 / 2 is -3.
                        R[i.a()].setInteger(R[i.b()].asInteger() / R[i.c()].asInteger());
                        SQ_EXEC_NEXT();
                    }
                    if (R[i.b()].is(Type::Float) && R[i.c()].is(Type::Float)) {
                        R[i.a()].setFloat(R[i.b()].asFloat() / R[i.c()].asFloat());
                        SQ_EXEC_NEXT();
                    }
                    step = execArith(vm, ArithOp::Div, R[i.b()], R[i.c()], tmp, err);
                    goto stepResult;
                case Op::Mod:
                    SQ_EXEC_LABEL(Mod)
                    if (R[i.b()].is(Type::Integer) && R[i.c()].is(Type::Integer) &&
                        static_cast<std::uint32_t>(R[i.c()].asInteger()) + 1u > 1u) {
                        // The remainder takes the sign of the left operand: -7 % 3 is -1. Floats
                        // have no quick path here and go through execArith.
                        R[i.a()].setInteger(R[i.b()].asInteger() % R[i.c()].asInteger());
                        SQ_EXEC_NEXT();
                    }
                    step = execArith(vm, ArithOp::Mod, R[i.b()], R[i.c()], tmp, err);
                    goto stepResult;
                case Op::BitAnd:
                    SQ_EXEC_LABEL(BitAnd)
                case Op::BitOr:
                    SQ_EXEC_LABEL(BitOr)
                case Op::BitXor:
                    SQ_EXEC_LABEL(BitXor)
                case Op::Shl:
                    SQ_EXEC_LABEL(Shl)
                case Op::Shr:
                    SQ_EXEC_LABEL(Shr)
                case Op::UShr:
                    SQ_EXEC_LABEL(UShr) {
                        static constexpr BitOp kOps[] = {BitOp::And, BitOp::Or,  BitOp::Xor,
                                                         BitOp::Shl, BitOp::Shr, BitOp::UShr};
                        // Shared by the six bit instructions: the distance from BitAnd picks the
                        // operation, so Shl, three places on, takes kOps[3]. The six must stay
                        // next to each other in Op and in the order of this table.
                        const auto which = static_cast<int>(i.op()) - static_cast<int>(Op::BitAnd);
                        if (!bitwise(kOps[which], R[i.b()], R[i.c()], tmp, err)) goto fail;
                        R[i.a()] = std::move(tmp);
                        break;
                    }
                case Op::Eq:
                    // Equality gives an answer for operands of whatever types and cannot raise an
                    // error, so it needs no slow path as the ordered comparisons do.
                    SQ_EXEC_LABEL(Eq)
                    cmpResult = valuesEqual(R[i.b()], R[i.c()]);
                    goto execCompared;
                case Op::Ne:
                    SQ_EXEC_LABEL(Ne)
                    cmpResult = !valuesEqual(R[i.b()], R[i.c()]);
                    goto execCompared;
                case Op::Lt:
                    SQ_EXEC_LABEL(Lt)
                    if (R[i.b()].is(Type::Integer) && R[i.c()].is(Type::Integer)) {
                        cmpResult = R[i.b()].asInteger() < R[i.c()].asInteger();
                        goto execCompared;
                    }
                    if (R[i.b()].is(Type::Float) && R[i.c()].is(Type::Float)) {
                        cmpResult = R[i.b()].asFloat() < R[i.c()].asFloat();
                        goto execCompared;
                    }
                    goto execCompareSlow;
                case Op::Le:
                    SQ_EXEC_LABEL(Le)
                    if (R[i.b()].is(Type::Integer) && R[i.c()].is(Type::Integer)) {
                        cmpResult = R[i.b()].asInteger() <= R[i.c()].asInteger();
                        goto execCompared;
                    }
                    if (R[i.b()].is(Type::Float) && R[i.c()].is(Type::Float)) {
                        cmpResult = R[i.b()].asFloat() <= R[i.c()].asFloat();
                        goto execCompared;
                    }
                    goto execCompareSlow;
                case Op::Gt:
                    SQ_EXEC_LABEL(Gt)
                    if (R[i.b()].is(Type::Integer) && R[i.c()].is(Type::Integer)) {
                        cmpResult = R[i.b()].asInteger() > R[i.c()].asInteger();
                        goto execCompared;
                    }
                    if (R[i.b()].is(Type::Float) && R[i.c()].is(Type::Float)) {
                        cmpResult = R[i.b()].asFloat() > R[i.c()].asFloat();
                        goto execCompared;
                    }
                    goto execCompareSlow;
                case Op::Ge:
                    SQ_EXEC_LABEL(Ge)
                    if (R[i.b()].is(Type::Integer) && R[i.c()].is(Type::Integer)) {
                        cmpResult = R[i.b()].asInteger() >= R[i.c()].asInteger();
                        goto execCompared;
                    }
                    if (R[i.b()].is(Type::Float) && R[i.c()].is(Type::Float)) {
                        cmpResult = R[i.b()].asFloat() >= R[i.c()].asFloat();
                        goto execCompared;
                    }
                    goto execCompareSlow;
                execCompareSlow : {
                    static constexpr CompareOp kCmp[] = {CompareOp::Lt, CompareOp::Le,
                                                         CompareOp::Gt, CompareOp::Ge};
                    // The literal forms (LtK ...) take the right operand from the literals.
                    const bool literal = i.op() >= Op::LtK;
                    // The operation's place in kCmp is its distance from the first of its group:
                    // GtK - LtK is 2, which is CompareOp::Gt. Both groups must therefore stand in
                    // the order Lt, Le, Gt, Ge, with the literal group after the register group,
                    // since a plain >= tells them apart.
                    const auto which =
                        static_cast<int>(i.op()) - static_cast<int>(literal ? Op::LtK : Op::Lt);
                    const Value& y = literal ? K[i.c()] : R[i.c()];
                    bool result = false;
                    // The left operand alone decides whether a metamethod is asked. When it has
                    // none, the plain compare still runs and may give a result or the error.
                    if (execHasMeta(R[i.b()])) {
                        const MetaResult r = metaCompare(vm, kCmp[which], R[i.b()], y, result);
                        if (r == MetaResult::Error) goto raise;
                        if (r == MetaResult::None &&
                            !compare(kCmp[which], R[i.b()], y, result, err))
                            goto fail;
                        f = &ex.frames[ex.frames.size() - 1];
                        R = stack.data() + f->base;
                    } else if (!compare(kCmp[which], R[i.b()], y, result, err)) {
                        goto fail;
                    }
                    cmpResult = result;
                }
                execCompared:
                    // Written even when the jump below is taken in the same step, because later
                    // code may read the register again.
                    R[i.a()].setBool(cmpResult);
                    // A compare-then-jump pair runs as one step (not while instructions are
                    // counted or lines reported).
                    if (!ex.stepCheck) {
                        // pc is the index of the next instruction here. It has to test the very
                        // register just written; a jump on some other register is left to run by
                        // itself.
                        const Instruction next = code[pc];
                        if (next.a == i.a() &&
                            (next.op == Op::JumpIfFalse || next.op == Op::JumpIfTrue)) {
                            // Lands where the jump itself would have: past it, plus its offset if
                            // taken. With pc 10, a JumpIfFalse of offset 5 and a false result, the
                            // next instruction is 16; with a true result it is 11.
                            pc = static_cast<std::uint32_t>(
                                static_cast<std::int64_t>(pc) + 1 +
                                (cmpResult == (next.op == Op::JumpIfTrue) ? next.sbx() : 0));
                            f->pc = pc;
                        }
                    }
                    SQ_EXEC_NEXT();
                case Op::In:
                    SQ_EXEC_LABEL(In)
                    R[i.a()] = Value::boolean(contains(R[i.c()], R[i.b()]));
                    break;
                case Op::InstanceOf:
                    SQ_EXEC_LABEL(InstanceOf) {
                        const Value& x = R[i.b()];
                        const Value& c = R[i.c()];
                        if (!x.is(Type::Instance) || !c.is(Type::Class)) {
                            opFail(err, "cannot apply instanceof between a %s and a %s",
                                   typeName(x.type()), typeName(c.type()));
                            goto fail;
                        }
                        const Class* cls = x.as<Instance>()->cls();
                        R[i.a()] =
                            Value::boolean(cls != nullptr && cls->derivesFrom(c.as<Class>()));
                        break;
                    }
                case Op::Neg:
                    SQ_EXEC_LABEL(Neg)
                    if (execHasMeta(R[i.b()])) {
                        const MetaResult r = metaNegate(vm, R[i.b()], tmp);
                        if (r != MetaResult::None) {
                            step = execMetaStep(r);
                            goto stepResult;
                        }
                    }
                    if (!negate(R[i.b()], tmp, err)) goto fail;
                    R[i.a()] = std::move(tmp);
                    break;
                case Op::BitNot:
                    SQ_EXEC_LABEL(BitNot)
                    if (!bitNot(R[i.b()], tmp, err)) goto fail;
                    R[i.a()] = std::move(tmp);
                    break;
                case Op::Not:
                    SQ_EXEC_LABEL(Not)
                    R[i.a()] = Value::boolean(!isTrue(R[i.b()]));
                    break;
                case Op::TypeOf:
                    SQ_EXEC_LABEL(TypeOf)
                    if (execHasMeta(R[i.b()])) {
                        const MetaResult r = metaTypeOf(vm, R[i.b()], tmp);
                        if (r != MetaResult::None) {
                            step = execMetaStep(r);
                            goto stepResult;
                        }
                    }
                    if (!typeOf(vm, R[i.b()], tmp, err)) goto fail;
                    R[i.a()] = std::move(tmp);
                    break;
                case Op::Clone:
                    SQ_EXEC_LABEL(Clone) {
                        if (!cloneValue(vm, R[i.b()], tmp, err)) goto fail;
                        // Values without metamethods are finished here. The others get the chance
                        // to run _cloned, with the copy already in tmp.
                        if (!execHasMeta(tmp)) {
                            R[i.a()] = std::move(tmp);
                            break;
                        }
                        // Copied out of its register because the metamethod may move the stack,
                        // and a reference into it would go stale.
                        const Value original = R[i.b()];
                        step = execMetaStep(metaCloned(vm, tmp, original));
                        goto stepResult;
                    }
                case Op::Resume:
                    SQ_EXEC_LABEL(Resume)
                    if (!execResume(vm, R[i.b()], f->base + i.a(), false, 0, err)) goto fail;
                    goto reload;
                case Op::Incr:
                    SQ_EXEC_LABEL(Incr)
                    if (R[i.b()].is(Type::Integer)) {
                        // k holds the step plus one: 2 adds 1 and 0 takes away 1. As an unsigned
                        // number -1 is 4294967295, and 5 plus that wraps round to 4.
                        R[i.a()].setInteger(static_cast<std::int32_t>(
                            static_cast<std::uint32_t>(R[i.b()].asInteger()) +
                            static_cast<std::uint32_t>(static_cast<int>(i.k()) - 1)));
                        if (!ex.stepCheck) {
                            // A loop's step and its test against an integer literal (i++, then
                            // i < K) run as one step; the test goes on to its jump below.
                            const ExecInsn next = ExecInsn::load(code[pc]);
                            if (next.op() == Op::LtK && next.b() == i.a() &&
                                K[next.c()].is(Type::Integer)) {
                                cmpResult = R[i.a()].asInteger() < K[next.c()].asInteger();
                                // execCompared works on i, so the comparison takes the increment's
                                // place there. It then writes the comparison's own register and
                                // may join the jump after it as well: three instructions in one
                                // step.
                                i = next;
                                f->pc = ++pc;
                                goto execCompared;
                            }
                        }
                        SQ_EXEC_NEXT();
                    }
                    if (execHasMeta(R[i.b()])) {
                        const MetaResult r =
                            metaIncrement(vm, R[i.b()], static_cast<int>(i.k()) - 1, tmp);
                        if (r != MetaResult::None) {
                            step = execMetaStep(r);
                            goto stepResult;
                        }
                    }
                    if (!increment(R[i.b()], static_cast<int>(i.k()) - 1, tmp, err)) goto fail;
                    R[i.a()] = std::move(tmp);
                    break;
                case Op::Delegate:
                    SQ_EXEC_LABEL(Delegate)
                    if (!setDelegate(R[i.b()], R[i.c()], tmp, err)) goto fail;
                    R[i.a()] = std::move(tmp);
                    break;
                case Op::GetParent:
                    SQ_EXEC_LABEL(GetParent)
                    if (!getParent(R[i.b()], tmp, err)) goto fail;
                    R[i.a()] = std::move(tmp);
                    break;
                case Op::VargC:
                    SQ_EXEC_LABEL(VargC)
                    R[i.a()] = Value::integer(static_cast<std::int32_t>(f->vargCount));
                    break;
                case Op::GetVargv:
                    SQ_EXEC_LABEL(GetVargv) {
                        std::size_t slot = 0;
                        if (!execVargIndex(R[i.b()], *f, slot, err)) goto fail;
                        R[i.a()] = stack[slot];
                        break;
                    }
                case Op::NewTable:
                    SQ_EXEC_LABEL(NewTable) {
                        Table* t = Table::create(vm);
                        if (t == nullptr) goto oom;
                        R[i.a()] = Value(t);
                        break;
                    }
                case Op::NewArray:
                    SQ_EXEC_LABEL(NewArray) {
                        Array* arr = Array::create(vm);
                        if (arr == nullptr) goto oom;
                        Value held(arr);
                        // Room, not length: the array is still empty afterwards and is filled by
                        // ArrayAppend. held releases it if the reservation fails.
                        if (!arr->values().reserve(i.bx())) goto oom;
                        R[i.a()] = std::move(held);
                        break;
                    }
                case Op::ArrayAppend:
                    SQ_EXEC_LABEL(ArrayAppend)
                    // Code read from a file may aim it at anything.
                    if (!R[i.a()].is(Type::Array)) {
                        opFail(err, "invalid instruction");
                        goto fail;
                    }
                    if (!R[i.a()].as<Array>()->append(R[i.b()])) goto oom;
                    break;
                case Op::NewClass:
                    SQ_EXEC_LABEL(NewClass) {
                        Class* base = nullptr;
                        // Bit 0 of k says that R[b] holds a base class, bit 1 that R[c] holds the
                        // attributes. The base is checked before the new class is made.
                        if ((i.k() & 1) != 0) {
                            if (!R[i.b()].is(Type::Class)) {
                                opFail(err, "trying to inherit from a %s",
                                       typeName(R[i.b()].type()));
                                goto fail;
                            }
                            base = R[i.b()].as<Class>();
                        }
                        tmp = Class::create(vm, base);
                        if (tmp.isNull()) goto oom;
                        if ((i.k() & 2) != 0) tmp.as<Class>()->setAttributes(R[i.c()]);
                        if (base == nullptr) {
                            R[i.a()] = std::move(tmp);
                            break;
                        }
                        // made keeps the class while _inherited runs on behalf of the base.
                        // stepResult then stores tmp in R[a], so the class itself is the result,
                        // whatever the metamethod returned. A class without a base has already
                        // left above.
                        const Value made = tmp;
                        const Value attrs = (i.k() & 2) != 0 ? R[i.c()] : Value();
                        step = execMetaStep(metaInherited(vm, made, attrs));
                        tmp = made;
                        goto stepResult;
                    }
                case Op::NewMember:
                    SQ_EXEC_LABEL(NewMember) {
                        if (!R[i.a()].is(Type::Class)) {
                            opFail(err, "trying to set '%s'", typeName(R[i.a()].type()));
                            goto fail;
                        }
                        if (R[i.b()].isNull()) {
                            opFail(err, "null cannot be used as index");
                            goto fail;
                        }
                        Class* cls = R[i.a()].as<Class>();
                        // Once locked, a class takes no new names, but a member it already has may
                        // still be given again: find returns a negative number for a missing one.
                        if (cls->locked() && cls->find(R[i.b()]) < 0) {
                            opFail(err,
                                   "trying to modify a class that has already been instantiated");
                            goto fail;
                        }
                        // The member's attributes sit in the register after its key.
                        const Value attrs = (i.k() & 2) != 0 ? R[i.b() + 1] : Value();
                        // A metamethod for new members replaces the plain store entirely;
                        // setMember runs when there is none. Its third argument is bit 0 of k.
                        const MetaResult r = metaNewMember(vm, R[i.a()], R[i.b()], R[i.c()], attrs);
                        if (r != MetaResult::None) {
                            step = execMetaStep(r);
                            goto stepDone;
                        }
                        if (!cls->setMember(R[i.b()], R[i.c()], (i.k() & 1) != 0, attrs)) goto oom;
                        break;
                    }
                case Op::Closure:
                    SQ_EXEC_LABEL(Closure)
                    if (!execMakeClosure(
                            vm, static_cast<Closure*>(f->function)->proto()->functions()[i.bx()], R,
                            R + i.a() + 1, static_cast<Closure*>(f->function), tmp, err))
                        goto fail;
                    R[i.a()] = std::move(tmp);
                    break;
                case Op::Call:
                    SQ_EXEC_LABEL(Call) {
                        // A method called through a class runs on the caller's this.
                        if (i.k() == 1 && R[i.b() + 1].is(Type::Class) &&
                            !execIsClassDefaultMethod(vm, R[i.b()]))
                            R[i.b() + 1] = R[0];
                        if (R[i.b()].is(Type::Closure)) {
                            // Quick entry: a plain script function given exactly its
                            // parameters, with room for its frame and registers. It runs on
                            // without leaving the loop.
                            Closure* callee = R[i.b()].as<Closure>();
                            const FunctionProto* proto = callee->proto();
                            // Example: with the caller's base at 20 and b = 3, the callee sits in
                            // slot 23, its base is 24, and with 6 registers newTop is 30. The
                            // arguments are already where the callee's first registers must be, so
                            // nothing is copied.
                            const std::size_t funcSlot = f->base + i.b();
                            const std::size_t newTop = funcSlot + 1 + proto->registerCount;
                            if (proto->paramCount + 1 == i.c() && !proto->varargs &&
                                !proto->generator && !callee->bound() && !ex.hookOn &&
                                ex.frames.size() < ex.frames.capacity() &&
                                ex.frames.size() < kMaxCallDepth && newTop <= stack.size()) {
                                const std::size_t oldTop = ex.top;
                                const std::size_t frameTop = newTop > oldTop ? newTop : oldTop;
                                // The tests above make sure that the frame list and the stack both
                                // have room, so this push can neither fail nor move them. The
                                // literal lists the fields in the order of Frame's declaration.
                                ex.frames.push(Frame{callee, 0, 0, funcSlot, funcSlot + 1, frameTop,
                                                     0, f->base + i.a(), false, false, false, false,
                                                     nullptr, false, 0, 0});
                                ex.top = frameTop;
                                // Registers past the parameters start null.
                                execClearSlots(stack.data() + funcSlot + 2 + proto->paramCount,
                                               stack.data() + (oldTop < newTop ? oldTop : newTop));
                                // The caller needs no saving: its pc was stored when the call was
                                // fetched. Starting at pc 0, the jump below still goes by way of
                                // the checks when the budget is on, so the callee's first
                                // instruction is counted too.
                                f = &ex.frames.back();
                                SQ_EXEC_USE(proto);
                                R = stack.data() + funcSlot + 1;
                                pc = 0;
                                SQ_EXEC_NEXT();
                            }
                        }
                        // Everything the quick entry turned down: default or extra arguments,
                        // generators, bound closures, growth of the stack, an active hook, native
                        // functions and classes. After Done the loop reloads too, since a native
                        // function may have moved the stack or suspended the thread.
                        const ExecEnter e =
                            R[i.b()].is(Type::Closure)
                                ? execEnterClosure(vm, R[i.b()].as<Closure>(), f->base + i.b(),
                                                   i.c(), f->base + i.a(), false)
                                : execEnter(vm, f->base + i.b(), i.c(), f->base + i.a(), false);
                        if (e == ExecEnter::Error) goto raise;
                        goto reload;
                    }
                case Op::TailCall:
                    SQ_EXEC_LABEL(TailCall) {
                        const std::size_t src = f->base + i.b();
                        if (i.k() == 1 && R[i.b() + 1].is(Type::Class) &&
                            !execIsClassDefaultMethod(vm, R[i.b()]))
                            R[i.b() + 1] = R[0];
                        if (f->constructing || f->generator != nullptr) {
                            // A constructor must still return its this after the callee; a
                            // generator's frame cannot be replaced.
                            const ExecEnter e = execEnter(vm, src, i.c(), f->base + i.a(), false);
                            if (e == ExecEnter::Error) goto raise;
                            if (e == ExecEnter::Frame) {
                                // The frame stays below its callee, marked so that doReturn
                                // returns from it as well as soon as the callee has. This costs
                                // one level of call depth, unlike a real tail call.
                                ex.frames[ex.frames.size() - 1].thenReturn = true;
                                goto reload;
                            }
                            if (ex.suspending) {
                                // The value of this call will come from whoever wakes the thread.
                                // The flag records that it must then be returned from this frame,
                                // not just stored in a register.
                                ex.suspendReturns = true;
                                return true;
                            }
                            // The callee has put its value in R[a] of this frame; after the
                            // pointers are fetched again it is read from there and returned in the
                            // ordinary way.
                            f = &ex.frames[ex.frames.size() - 1];
                            R = stack.data() + f->base;
                            tmp = R[i.a()];
                            goto doReturn;
                        }
                        if (!stack[src].is(Type::Closure) && !stack[src].is(Type::Class)) {
                            // Not a script function: an ordinary call, then return its value.
                            const ExecEnter e = execEnter(vm, src, i.c(), f->base + i.a(), false);
                            if (e == ExecEnter::Error) goto raise;
                            if (e == ExecEnter::Frame) goto reload;
                            if (ex.suspending) {
                                ex.suspendReturns = true;
                                return true;
                            }
                            f = &ex.frames[ex.frames.size() - 1];
                            R = stack.data() + f->base;
                            tmp = R[i.a()];
                            goto doReturn;
                        }
                        // The frame is about to be replaced and will not reach a return of its
                        // own, so its return event is sent now.
                        if (ex.hookOn) {
                            execHookReturn(vm);
                            f = &ex.frames[ex.frames.size() - 1];
                            R = stack.data() + f->base;
                        }
                        // A copy, because the frame is popped below while its top, result slot and
                        // host flag are still needed.
                        const Frame old = *f;
                        const std::size_t dst = old.funcSlot;
                        // Brings the callee, this and the arguments, c + 1 values, down to the
                        // start of the old frame: with src 30, funcSlot 12 and c = 3, slots 30 to
                        // 33 go to 12 to 15. The source lies above the target, so going upwards
                        // overwrites nothing not yet moved.
                        for (std::size_t j = 0; j <= i.c(); ++j)
                            stack[dst + j] = std::move(stack[src + j]);
                        // The leaving frame's try regions must go with it: the callee will have
                        // the same frame index, and its errors would otherwise be caught by code
                        // that no longer runs.
                        while (!ex.traps.empty() && ex.traps.back().frame >= ex.frames.size() - 1)
                            ex.traps.pop();
                        ex.frames.pop();
                        execClearRange(stack, dst + i.c() + 1, old.top);
                        // Lowered to the end of the arguments, so that repeated tail calls reuse
                        // the same slots and do not creep up the stack.
                        ex.top = dst + i.c() + 1;
                        // Takes over the old frame's result slot and host flag, so the callee
                        // answers directly to the original caller. The number of frames does not
                        // grow, which lets a tail recursion run without reaching the depth limit.
                        const ExecEnter e =
                            execEnter(vm, dst, i.c(), old.resultSlot, old.hostEntry);
                        if (e == ExecEnter::Error) goto raise;
                        if (e == ExecEnter::Done) {
                            // A class without a script constructor: its instance is the result.
                            ex.top = ex.frames.empty() ? 0 : ex.frames[ex.frames.size() - 1].top;
                            // The frame that was to end this run is gone and its value is already
                            // in its result slot, so the run ends here instead of at a return.
                            if (old.hostEntry) return true;
                        }
                        goto reload;
                    }
                case Op::Return:
                    SQ_EXEC_LABEL(Return) {
                        // Quick path: a plain script frame returning to a script caller, with no
                        // hook, generator, constructor or try region of its own. Its value moves
                        // out (no count traffic) and the frame goes without the general return's
                        // checks. The first frame of a run is a host entry, so a caller exists.
                        const std::size_t index = ex.frames.size() - 1;
                        if (!ex.hookOn && f->generator == nullptr && !f->hostEntry &&
                            !f->constructing && !f->thenReturn &&
                            (ex.traps.empty() || ex.traps.back().frame < index)) {
                            {
                                // Taken out before the slots are cleared, since R[a] is among
                                // them. With k 0 the function returns null.
                                Value result = i.k() != 0 ? std::move(R[i.a()]) : Value();
                                const std::size_t from = f->funcSlot;
                                const std::size_t to = f->top;
                                const std::size_t resultSlot = f->resultSlot;
                                ex.frames.pop();
                                // Back to the caller's own top, not to the value before the call.
                                ex.top = ex.frames[index - 1].top;
                                execClearSlots(stack.data() + from, stack.data() + to);
                                // After the clearing: the result register of the caller may lie in
                                // the range that belonged to the callee, as when the result
                                // replaces the callee's own slot.
                                stack[resultSlot] = std::move(result);
                            }
                            // The caller is a script frame of this run: it goes on at once.
                            f = &ex.frames[index - 1];
                            SQ_EXEC_USE(static_cast<Closure*>(f->function)->proto());
                            R = stack.data() + f->base;
                            pc = f->pc;
                            SQ_EXEC_NEXT();
                        }
                        tmp = i.k() != 0 ? R[i.a()] : Value();
                        goto doReturn;
                    }
                case Op::Yield:
                    SQ_EXEC_LABEL(Yield) {
                        Generator* g = f->generator;
                        if (g == nullptr) {
                            opFail(err, "yield outside a generator");
                            goto fail;
                        }
                        if (ex.hookOn) {
                            execHookReturn(vm);
                            f = &ex.frames[ex.frames.size() - 1];
                            R = stack.data() + f->base;
                        }
                        // Save the try regions of this body, then its registers.
                        const auto index = static_cast<std::uint32_t>(ex.frames.size() - 1);
                        std::size_t first = ex.traps.size();
                        while (first > 0 && ex.traps[first - 1].frame == index) --first;
                        // Room is made before a trap is touched, so a failure here still finds the
                        // try regions in place and can be caught by them.
                        if (!g->traps().reserve(ex.traps.size() - first)) goto oom;
                        for (std::size_t t = first; t < ex.traps.size(); ++t)
                            g->traps().push(GeneratorTrap{ex.traps[t].target, ex.traps[t].reg});
                        while (ex.traps.size() > first) ex.traps.pop();
                        // Copied before the registers are moved away below, since the yielded
                        // value is one of them.
                        tmp = i.k() != 0 ? R[i.a()] : Value();
                        ValueVector& saved = g->registers();
                        // The reverse of what execResume does: slot funcSlot + 1 + j goes back to
                        // place j. f->pc is already past the yield, so the body will continue
                        // after it.
                        for (std::size_t j = 0; j < saved.size(); ++j)
                            saved[j] = std::move(stack[f->funcSlot + 1 + j]);
                        g->pc = f->pc;
                        // Must come before the pop: execPopFrame finishes a generator that is
                        // still Running, and this one has to stay resumable.
                        g->setState(GeneratorState::Suspended);
                        const std::size_t resultSlot = f->resultSlot;
                        // Clears the callee's slot too, and with it this frame's reference to the
                        // generator. g is not used after this point.
                        execPopFrame(vm);
                        ex.top = ex.frames[ex.frames.size() - 1].top;
                        stack[resultSlot] = std::move(tmp);
                        goto reload;
                    }
                // Offsets count from the instruction after the jump: one at 10 with offset -4 goes
                // to 7. The sum is made in 64 bits so that a negative offset works with the
                // unsigned pc.
                case Op::Jump:
                    SQ_EXEC_LABEL(Jump)
                    pc = static_cast<std::uint32_t>(static_cast<std::int64_t>(pc) + i.sbx());
                    f->pc = pc;
                    SQ_EXEC_NEXT();
                case Op::JumpIfTrue:
                    SQ_EXEC_LABEL(JumpIfTrue)
                    if (R[i.a()].is(Type::Bool) ? R[i.a()].asBool() : isTrue(R[i.a()])) {
                        pc = static_cast<std::uint32_t>(static_cast<std::int64_t>(pc) + i.sbx());
                        f->pc = pc;
                    }
                    SQ_EXEC_NEXT();
                case Op::JumpIfFalse:
                    SQ_EXEC_LABEL(JumpIfFalse)
                    if (!(R[i.a()].is(Type::Bool) ? R[i.a()].asBool() : isTrue(R[i.a()]))) {
                        pc = static_cast<std::uint32_t>(static_cast<std::int64_t>(pc) + i.sbx());
                        f->pc = pc;
                    }
                    SQ_EXEC_NEXT();
                case Op::ForeachInit:
                    // A foreach uses five registers from a: the container, the state of the walk,
                    // a running count, then the key and the value that the loop's body sees. The
                    // count starts at 0 for each kind of container, and generators use it as their
                    // key.
                    SQ_EXEC_LABEL(ForeachInit)
                    if (R[i.a()].is(Type::Generator))
                        R[i.a() + 1] = Value::integer(0);
                    else if (R[i.a()].is(Type::Instance) || R[i.a()].is(Type::UserData))
                        R[i.a() + 1].setNull();  // the key before the first: _nexti(null)
                    else if (!foreachInit(R[i.a()], R[i.a() + 1], err))
                        goto fail;
                    R[i.a() + 2] = Value::integer(0);
                    break;
                case Op::Foreach:
                    SQ_EXEC_LABEL(Foreach) {
                        if (R[i.a()].is(Type::Generator)) {
                            // One resume per step: keys 0, 1, 2 ...; the loop ends with the body.
                            const auto exitPc = static_cast<std::uint32_t>(
                                static_cast<std::int64_t>(f->pc) + i.sbx());
                            if (R[i.a()].as<Generator>()->state() == GeneratorState::Dead) {
                                f->pc = exitPc;
                                break;
                            }
                            // The key is the count before this step, so the first element has key
                            // 0. The value register is filled by the yield, not here.
                            R[i.a() + 3] = R[i.a() + 2];
                            R[i.a() + 2] = Value::integer(R[i.a() + 2].asInteger() + 1);
                            if (!execResume(vm, R[i.a()], f->base + i.a() + 4, true, exitPc, err))
                                goto fail;
                            goto reload;
                        }
                        bool done = false;
                        Value key, value;
                        if (R[i.a()].is(Type::Instance) || R[i.a()].is(Type::UserData)) {
                            // Copies, because the metamethod may move the stack. The key it hands
                            // back is kept in R[a + 1] and given to it again as the previous key
                            // in the next step.
                            const Value obj = R[i.a()];
                            const Value previous = R[i.a() + 1];
                            if (metaForeachNext(vm, obj, previous, key, value, done) ==
                                MetaResult::Error)
                                goto raise;
                            f = &ex.frames[ex.frames.size() - 1];
                            R = stack.data() + f->base;
                            if (!done) R[i.a() + 1] = key;
                        } else if (!foreachNext(vm, R[i.a()], R[i.a() + 1], key, value, done,
                                                err)) {
                            goto fail;
                        }
                        // The count, key and value registers are left as the last element set them
                        // when the walk is over.
                        if (done) {
                            f->pc = static_cast<std::uint32_t>(static_cast<std::int64_t>(f->pc) +
                                                               i.sbx());
                            break;
                        }
                        R[i.a() + 2] = Value::integer(R[i.a() + 2].asInteger() + 1);
                        R[i.a() + 3] = std::move(key);
                        R[i.a() + 4] = std::move(value);
                        break;
                    }
                case Op::PushTrap:
                    SQ_EXEC_LABEL(PushTrap) {
                        // The handler's place is turned into an absolute position now, relative to
                        // the next instruction; a is the register that will receive the error. The
                        // frame index ties the region to this frame, so popping the frame drops
                        // it.
                        const Trap trap{
                            static_cast<std::uint32_t>(ex.frames.size() - 1),
                            static_cast<std::uint32_t>(static_cast<std::int64_t>(f->pc) + i.sbx()),
                            i.a()};
                        if (!ex.traps.push(trap)) goto oom;
                        break;
                    }
                // b can be more than 1, which leaves several nested try regions with one
                // instruction.
                case Op::PopTrap:
                    SQ_EXEC_LABEL(PopTrap)
                    for (std::uint32_t j = 0; j < i.b() && !ex.traps.empty(); ++j) ex.traps.pop();
                    break;
                case Op::Throw:
                    SQ_EXEC_LABEL(Throw)
                    ex.error = R[i.a()];
                    ++ex.errorSeq;
                    goto raise;
                // The literal forms: the right operand is K[c].
                case Op::AddK:
                    SQ_EXEC_LABEL(AddK)
                    if (R[i.b()].is(Type::Integer) && K[i.c()].is(Type::Integer)) {
                        R[i.a()].setInteger(static_cast<std::int32_t>(
                            static_cast<std::uint32_t>(R[i.b()].asInteger()) +
                            static_cast<std::uint32_t>(K[i.c()].asInteger())));
                        SQ_EXEC_NEXT();
                    }
                    if (R[i.b()].is(Type::Float) && K[i.c()].is(Type::Float)) {
                        R[i.a()].setFloat(R[i.b()].asFloat() + K[i.c()].asFloat());
                        SQ_EXEC_NEXT();
                    }
                    step = execArith(vm, ArithOp::Add, R[i.b()], K[i.c()], tmp, err);
                    goto stepResult;
                case Op::SubK:
                    SQ_EXEC_LABEL(SubK)
                    if (R[i.b()].is(Type::Integer) && K[i.c()].is(Type::Integer)) {
                        R[i.a()].setInteger(static_cast<std::int32_t>(
                            static_cast<std::uint32_t>(R[i.b()].asInteger()) -
                            static_cast<std::uint32_t>(K[i.c()].asInteger())));
                        SQ_EXEC_NEXT();
                    }
                    if (R[i.b()].is(Type::Float) && K[i.c()].is(Type::Float)) {
                        R[i.a()].setFloat(R[i.b()].asFloat() - K[i.c()].asFloat());
                        SQ_EXEC_NEXT();
                    }
                    step = execArith(vm, ArithOp::Sub, R[i.b()], K[i.c()], tmp, err);
                    goto stepResult;
                case Op::MulK:
                    SQ_EXEC_LABEL(MulK)
                    if (R[i.b()].is(Type::Integer) && K[i.c()].is(Type::Integer)) {
                        R[i.a()].setInteger(static_cast<std::int32_t>(
                            static_cast<std::uint32_t>(R[i.b()].asInteger()) *
                            static_cast<std::uint32_t>(K[i.c()].asInteger())));
                        SQ_EXEC_NEXT();
                    }
                    if (R[i.b()].is(Type::Float) && K[i.c()].is(Type::Float)) {
                        R[i.a()].setFloat(R[i.b()].asFloat() * K[i.c()].asFloat());
                        SQ_EXEC_NEXT();
                    }
                    step = execArith(vm, ArithOp::Mul, R[i.b()], K[i.c()], tmp, err);
                    goto stepResult;
                case Op::DivK:
                    SQ_EXEC_LABEL(DivK)
                    if (R[i.b()].is(Type::Integer) && K[i.c()].is(Type::Integer) &&
                        static_cast<std::uint32_t>(K[i.c()].asInteger()) + 1u > 1u) {
                        R[i.a()].setInteger(R[i.b()].asInteger() / K[i.c()].asInteger());
                        SQ_EXEC_NEXT();
                    }
                    if (R[i.b()].is(Type::Float) && K[i.c()].is(Type::Float)) {
                        R[i.a()].setFloat(R[i.b()].asFloat() / K[i.c()].asFloat());
                        SQ_EXEC_NEXT();
                    }
                    step = execArith(vm, ArithOp::Div, R[i.b()], K[i.c()], tmp, err);
                    goto stepResult;
                case Op::ModK:
                    SQ_EXEC_LABEL(ModK)
                    if (R[i.b()].is(Type::Integer) && K[i.c()].is(Type::Integer) &&
                        static_cast<std::uint32_t>(K[i.c()].asInteger()) + 1u > 1u) {
                        // R[a] gets the remainder in full before the joined Add is looked at, so
                        // it is right for later readers too. With s = 10, i = 7 and K = 4, R[a]
                        // becomes 3 and s 13. If the other summand is not an integer, the Add runs
                        // as its own instruction.
                        R[i.a()].setInteger(R[i.b()].asInteger() % K[i.c()].asInteger());
                        if (!ex.stepCheck) {
                            // A remainder added at once (s += i % K): the Add runs in this step.
                            const ExecInsn next = ExecInsn::load(code[pc]);
                            if (next.op() == Op::Add && next.c() == i.a() &&
                                R[next.b()].is(Type::Integer)) {
                                R[next.a()].setInteger(static_cast<std::int32_t>(
                                    static_cast<std::uint32_t>(R[next.b()].asInteger()) +
                                    static_cast<std::uint32_t>(R[i.a()].asInteger())));
                                f->pc = ++pc;
                            }
                        }
                        SQ_EXEC_NEXT();
                    }
                    step = execArith(vm, ArithOp::Mod, R[i.b()], K[i.c()], tmp, err);
                    goto stepResult;
                case Op::EqK:
                    SQ_EXEC_LABEL(EqK)
                    cmpResult = valuesEqual(R[i.b()], K[i.c()]);
                    goto execCompared;
                case Op::NeK:
                    SQ_EXEC_LABEL(NeK)
                    cmpResult = !valuesEqual(R[i.b()], K[i.c()]);
                    goto execCompared;
                case Op::LtK:
                    SQ_EXEC_LABEL(LtK)
                    if (R[i.b()].is(Type::Integer) && K[i.c()].is(Type::Integer)) {
                        cmpResult = R[i.b()].asInteger() < K[i.c()].asInteger();
                        goto execCompared;
                    }
                    if (R[i.b()].is(Type::Float) && K[i.c()].is(Type::Float)) {
                        cmpResult = R[i.b()].asFloat() < K[i.c()].asFloat();
                        goto execCompared;
                    }
                    goto execCompareSlow;
                case Op::LeK:
                    SQ_EXEC_LABEL(LeK)
                    if (R[i.b()].is(Type::Integer) && K[i.c()].is(Type::Integer)) {
                        cmpResult = R[i.b()].asInteger() <= K[i.c()].asInteger();
                        goto execCompared;
                    }
                    if (R[i.b()].is(Type::Float) && K[i.c()].is(Type::Float)) {
                        cmpResult = R[i.b()].asFloat() <= K[i.c()].asFloat();
                        goto execCompared;
                    }
                    goto execCompareSlow;
                case Op::GtK:
                    SQ_EXEC_LABEL(GtK)
                    if (R[i.b()].is(Type::Integer) && K[i.c()].is(Type::Integer)) {
                        cmpResult = R[i.b()].asInteger() > K[i.c()].asInteger();
                        goto execCompared;
                    }
                    if (R[i.b()].is(Type::Float) && K[i.c()].is(Type::Float)) {
                        cmpResult = R[i.b()].asFloat() > K[i.c()].asFloat();
                        goto execCompared;
                    }
                    goto execCompareSlow;
                case Op::GeK:
                    SQ_EXEC_LABEL(GeK)
                    if (R[i.b()].is(Type::Integer) && K[i.c()].is(Type::Integer)) {
                        cmpResult = R[i.b()].asInteger() >= K[i.c()].asInteger();
                        goto execCompared;
                    }
                    if (R[i.b()].is(Type::Float) && K[i.c()].is(Type::Float)) {
                        cmpResult = R[i.b()].asFloat() >= K[i.c()].asFloat();
                        goto execCompared;
                    }
                    goto execCompareSlow;
                case Op::GetMethod:
                    SQ_EXEC_LABEL(GetMethod) {
                        // The this first (R[b] may be R[a]), then the read from it; an instance
                        // comes first, it most often holds the method in its class.
                        Value& self = R[i.a() + 1];
                        self = R[i.b()];
                        if (self.is(Type::Instance)) {
                            const Value* v =
                                instanceMemberCached(*self.as<Instance>(), K[i.c()], MC[pc - 1]);
                            if (v != nullptr && !v->is(Type::WeakRef)) {
                                R[i.a()] = *v;
                                SQ_EXEC_NEXT();
                            }
                        } else if (self.is(Type::Table)) {
                            const Value* v = self.as<Table>()->find(K[i.c()]);
                            if (v != nullptr && !v->is(Type::WeakRef)) {
                                R[i.a()] = *v;
                                SQ_EXEC_NEXT();
                            }
                        }
                        // Weak references, inherited or default methods and other types go the
                        // full way. The caller's own this is passed too, so a method looked up on
                        // this can still be found among the globals.
                        step = execGet(vm, self, K[i.c()], R[0], tmp, err);
                        goto stepResult;
                    }
                case Op::LoadSelf:
                    SQ_EXEC_LABEL(LoadSelf)
                    R[i.a()] = Value(f->function);
                    SQ_EXEC_NEXT();
                case Op::Count:
                    SQ_EXEC_LABEL(Count)
                    opFail(err, "invalid instruction");
                    goto fail;
            }
            // Ordinary control skips this block; its label is reached through the second row of
            // the table. Taking pc back by one undoes the fetch, so the loop's top can count and
            // report the instruction and then fetch it again. Without that step the instruction
            // would be skipped.
            if (false) {
            execStepCheck:
                // The fetched instruction runs after the check, from the loop's top.
                f->pc = --pc;
                continue;
            }
            // An instruction that ended with break may have moved f->pc (a loop's exit).
            pc = f->pc;
            // The shared end of the instructions that left the switch with break. f and R must be
            // current here, since only pc is read again.
            SQ_EXEC_NEXT();
        stepResult:
            SQ_EXEC_COLD;
            // A helper that may have run a metamethod: the stack and the frames may have moved.
            if (step == ExecStep::Fail) goto fail;
            if (step == ExecStep::Raise) goto raise;
            // By now the frames of the metamethod are gone and this instruction's frame is the
            // innermost again, but its address may have changed.
            f = &ex.frames[ex.frames.size() - 1];
            R = stack.data() + f->base;
            // The instruction is read again rather than kept across the call.
            R[ExecInsn::load(code[f->pc - 1]).a()] = std::move(tmp);
            SQ_EXEC_NEXT();
        stepDone:
            SQ_EXEC_COLD;
            if (step == ExecStep::Fail) goto fail;
            if (step == ExecStep::Raise) goto raise;
            f = &ex.frames[ex.frames.size() - 1];
            R = stack.data() + f->base;
            SQ_EXEC_NEXT();
        }
    doReturn : {
        // The value to return is already in tmp, out of the hook's reach, as the registers may
        // move during the call.
        if (ex.hookOn) {
            execHookReturn(vm);
            f = &ex.frames[ex.frames.size() - 1];
            R = stack.data() + f->base;
        }
        // R[0] is the instance under construction, so new objects come out whatever the
        // constructor's body returned.
        if (f->constructing) tmp = R[0];
        // Everything still needed is copied from the frame, since f is not valid after the pop.
        // The pop also finishes a generator whose body has ended.
        const bool host = f->hostEntry;
        const bool chain = f->thenReturn;
        const std::size_t resultSlot = f->resultSlot;
        const bool loopStep = f->loopStep;
        const std::uint32_t exitPc = f->exitPc;
        execPopFrame(vm);
        ex.top = ex.frames.empty() ? 0 : ex.frames[ex.frames.size() - 1].top;
        if (loopStep) {
            // A generator driving a foreach ended: its value is not an element.
            tmp.setNull();
            // The foreach stored its exit position in the generator's frame; the loop's own frame
            // now continues there. Its value register is not written.
            ex.frames[ex.frames.size() - 1].pc = exitPc;
            goto reload;
        }
        // After the pop, which nulls the leaving frame's slots: in a call from the host the result
        // slot is one of them.
        stack[resultSlot] = std::move(tmp);
        if (host) return true;
        if (chain) {
            // The tail-calling constructor (or generator) returns now.
            f = &ex.frames[ex.frames.size() - 1];
            R = stack.data() + f->base;
            // Picks up the value just stored and goes through the return again for the frame
            // below. If that frame is a constructor, the value is replaced by its this.
            tmp = stack[resultSlot];
            goto doReturn;
        }
        goto reload;
    }

    // The three labels run on into one another: oom words the error, fail makes it the error in
    // flight, raise unwinds. Code that jumps to raise must already have set ex.error.
    oom:
        SQ_EXEC_COLD;
        opOutOfMemory(err);
    fail:
        SQ_EXEC_COLD;
        execRaise(vm, err);
    raise:
        SQ_EXEC_COLD;
        // Unwind to the innermost try region of this run, if any.
        if (!ex.fatal && !ex.traps.empty() && ex.traps.back().frame >= entry) {
            // Regions with a frame below entry belong to an outer run, which sees the error when
            // the host call in between fails. Copied and popped first, so an error inside the
            // handler goes to the next region out.
            const Trap trap = ex.traps.back();
            ex.traps.pop();
            while (ex.frames.size() - 1 > trap.frame) execPopFrame(vm);
            // Frames above the region's own are gone: with the region in frame 3 and six frames, 5
            // and 4 were popped. The frame goes on at the handler's position with its own top, and
            // the error moves into the register that the region named.
            Frame& target = ex.frames[trap.frame];
            target.pc = trap.target;
            ex.top = target.top;
            stack[target.base + trap.reg] = std::move(ex.error);
            goto reload;
        }
        // The frames are still in place, so the record and the handler see where the error
        // happened. They are left for the caller to pop after the false result.
        execRecordStack(vm);
        if (toHandler) execCallErrorHandler(vm);
        return false;
    }
#undef SQ_EXEC_USE
#undef SQ_EXEC_NEXT
#undef SQ_EXEC_LABEL
#undef SQ_EXEC_COLD
}

#pragma GCC diagnostic pop

}  // namespace

bool execPrepare(VM& vm) {
    ExecState& ex = vm.exec();
    // The text for running out of memory is made ahead of time, because when it is needed a new
    // string cannot be made. A second call finds it and skips this part.
    if (ex.outOfMemory.isNull()) {
        ex.outOfMemory = vm.makeString("out of memory");
        if (ex.outOfMemory.isNull()) return false;
    }
    // Gives the first calls room to push without growing the list, which the quick entry in the
    // loop depends on.
    return ex.frames.reserve(16) && ex.traps.reserve(8);
}

bool execEnsureStack(VM& vm, std::size_t size) {
    ValueVector& stack = vm.stack();
    if (size <= stack.size()) return true;
    // Doubling keeps the number of moves low as calls go deeper, with 64 slots as the least. From
    // 100 slots, a need of 150 gives 200 and a need of 500 gives 500.
    std::size_t grown = stack.size() * 2;
    if (grown < 64) grown = 64;
    if (grown < size) grown = size;
    // If the generous size cannot be had, the exact one is tried before giving up. Either way the
    // storage may move, so pointers into the stack taken before this call must be made again.
    return stack.resize(grown) || stack.resize(size);
}

void execSetDebugHook(VM& vm, const Value& hook) {
    ExecState& ex = vm.exec();
    ex.debugHook = hook;
    // From inside a running hook the new one is stored but stays off; execCallDebugHook switches
    // it on when the running one has returned. A null hook turns the events off.
    ex.hookOn = ex.hookRunning == 0 && !hook.isNull();
    execUpdateStepCheck(ex);
}

void execSetError(VM& vm, const char* message) {
    ExecState& ex = vm.exec();
    // Each error gets a new number, by which the stack record and the runtime handler tell it from
    // the ones before.
    ++ex.errorSeq;
    Value text = vm.makeString(message);
    // When even the message cannot be made, the string kept by execPrepare stands in, so
    // execPrepare has to succeed before errors can be raised.
    ex.error = text.isNull() ? ex.outOfMemory : std::move(text);
}

bool execCall(VM& vm, std::size_t funcSlot, int argCount, Value& result, bool raise) {
    ExecState& ex = vm.exec();
    const std::size_t savedTop = ex.top;
    // The index that the callee's frame will get. It marks where this run ends and which try
    // regions belong to it.
    const std::size_t entry = ex.frames.size();
    // The callee's slot doubles as the result slot, and the host flag makes execRun come back when
    // this frame returns instead of going on in the frame below.
    const ExecEnter e = execEnter(vm, funcSlot, argCount, funcSlot, true);
    bool ok = e == ExecEnter::Done;
    if (e == ExecEnter::Frame) ok = execRun(vm, entry, kExecNoSlot, raise);
    if (!ok) {
        // Here the call failed before a frame existed, so the record and the handler are dealt
        // with now. A failure inside execRun has already done both, and its frames are popped by
        // the loop below.
        if (e == ExecEnter::Error) {
            execRecordStack(vm);
            if (raise) execCallErrorHandler(vm);
        }
        while (ex.frames.size() > entry) execPopFrame(vm);
    } else {
        result = std::move(vm.stack()[funcSlot]);
    }
    // The range is the larger of the present top and the end of the arguments, because after an
    // early failure ex.top need not cover the arguments the caller had placed. Nothing from the
    // call stays behind on the stack.
    const std::size_t end = ex.top > funcSlot + static_cast<std::size_t>(argCount) + 1
                                ? ex.top
                                : funcSlot + static_cast<std::size_t>(argCount) + 1;
    execClearRange(vm.stack(), funcSlot, end);
    ex.top = savedTop;
    return ok;
}

bool execThreadRun(VM& vm, bool starting, int argCount, std::size_t returnSlot) {
    ExecState& ex = vm.exec();
    bool ok = true;
    if (starting) {
        // A thread has its own stack and frames: its function sits in slot 0, the arguments
        // follow, and the result comes back to slot 0. A native function may finish right here,
        // which leaves ok true without a run.
        const ExecEnter e = execEnter(vm, 0, argCount, 0, true);
        if (e == ExecEnter::Error) {
            execRecordStack(vm);
            ok = false;
        } else if (e == ExecEnter::Frame) {
            ok = execRun(vm, 0, kExecNoSlot, false);
        }
    } else {
        // Continues with the innermost frame that the suspend left. returnSlot names a value which
        // that frame returns first, or is kExecNoSlot to carry on after the call.
        ok = execRun(vm, 0, returnSlot, false);
    }
    // An error ends the thread's run, so its frames are dropped at once. The true result of a
    // suspended run keeps them, for the next call to continue from.
    if (!ok) {
        while (!ex.frames.empty()) execPopFrame(vm);
        ex.traps.clear();
    }
    return ok;
}

}  // namespace sq
