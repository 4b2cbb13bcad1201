// The host interface: what the game's script core and the binding layer use to open a VM,
// compile, call, move values through a value stack, make native functions, classes and
// instances, and set the error handlers. Built over api.h (whose value functions work on any
// value read with stackValue) and the interpreter.
//
// The host stack. The host pushes and reads values on the VM's value stack, in the current
// frame: outside any call the frame starts at the bottom of the stack; inside a native function
// it starts above the native's arguments (read those through the native's args), empty, and
// whatever the native leaves pushed is dropped when it returns. Index i >= 0 is the i-th value
// from the frame's bottom, i < 0 counts from the top (-1 is the top). An index outside the frame
// reads as null; operations given one fail with the error "invalid stack index".
//
// Host references: a Value the host holds (a copy of stackValue, or kept from an operation) is a
// strong reference; the object lives until the Value is destroyed or set null, whatever scripts
// do. Every Value must be released before the VM is closed.
//
// A VM is used by one thread at a time; it may move between threads between calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "api.h"
#include "lexer.h"
#include "memory.h"
#include "native.h"
#include "object.h"
#include "value.h"

namespace sq {

class VM;

// ---- Opening and closing ------------------------------------------------------------------------

// A VM with room for initialStackSize values (the stack grows on demand), every byte from
// allocator (the C heap when null or incomplete). The base functions are not registered
// (registerBaseFunctions). Null when memory fails.
VM* openVM(std::size_t initialStackSize, const Allocator* allocator);
// Releases every object (release hooks run once each) and returns every byte to the allocator.
// Null is ignored.
void closeVM(VM* vm);

// The print function set with setPrintFunction (api.h) and its user word (when user is not null).
PrintFunction printFunction(const VM& vm, void** user = nullptr);

// ---- Compiling
// -----------------------------------------------------------------------------------

// Compiles the text of reader (next character as an int, 0 ends) and pushes the closure of its
// main function. False when compilation fails: the stack as it was, lastError the message (a
// string; "out of memory" when memory fails); with raiseErrors the compile error handler also
// receives message, source, line and column.
bool compileToStack(VM& vm, Reader reader, void* user, const char* sourceName, bool raiseErrors);
// As compileToStack over length bytes of text (NUL bytes inside are kept).
bool compileBufferToStack(VM& vm, const char* text, std::size_t length, const char* sourceName,
                          bool raiseErrors);

// ---- The value stack
// -----------------------------------------------------------------------------

// Values in the current frame.
int stackCount(const VM& vm);
// Drops count values from the top (never below the frame's bottom).
void popValues(VM& vm, int count);
// Each push answers false when memory fails (nothing pushed, lastError "out of memory").
bool pushValue(VM& vm, const Value& value);
bool pushNull(VM& vm);
bool pushInteger(VM& vm, std::int32_t value);
bool pushFloat(VM& vm, float value);
bool pushBool(VM& vm, bool value);
// The interned string of length bytes (NUL bytes inside kept).
bool pushString(VM& vm, const char* text, std::size_t length);
bool pushUserPointer(VM& vm, void* pointer);
bool pushRootTable(VM& vm);
bool pushConstTable(VM& vm);
bool pushRegistryTable(VM& vm);
// A new empty table.
bool pushNewTable(VM& vm);

// The value at index (the null value when the index is outside the frame). The reference stays
// valid until the stack changes; copy it to keep it.
const Value& stackValue(const VM& vm, int index);
// Its type (Type::Null outside the frame); script and native closures differ here.
Type stackType(const VM& vm, int index);
// Readers: false (out untouched) when the value has another type. An integer reads as a float
// and a float as an integer (truncated as tointeger does); the string's bytes stay valid while
// the string is on the stack.
bool readInteger(const VM& vm, int index, std::int32_t& out);
bool readFloat(const VM& vm, int index, float& out);
bool readBool(const VM& vm, int index, bool& out);
bool readString(const VM& vm, int index, const char*& text, std::size_t& length);
bool readUserPointer(const VM& vm, int index, void*& out);
// The type tag of a userdata, a class or an instance's class (0 for other values).
TypeTag typeTagAt(const VM& vm, int index);

// ---- Slots
// --------------------------------------------------------------------------------------- The
// object is at index (counted before anything is popped); the key, or the key and then the value,
// are on top and always popped. On failure nothing is pushed and lastError holds the message.

// obj[key] as a script reads it (own slots, delegates, _get, the type's default delegate; no
// root fallback): pushes the value.
bool slotGet(VM& vm, int index);
// obj[key] = value as a script writes it (existing slots only, then _set).
bool slotSet(VM& vm, int index);
// obj[key] <- value as a script does it (_newslot, _newmember on classes).
bool slotNewSlot(VM& vm, int index);
// delete obj[key] as a script does it (_delslot); pushes the removed value when pushValue is set.
bool slotDelete(VM& vm, int index, bool pushRemoved);
// Raw forms, no metamethod or default delegate: a table's own slot only (a missing key fails;
// rawSet makes or replaces the slot); other types as the plain read or write.
bool slotRawGet(VM& vm, int index);
bool slotRawSet(VM& vm, int index);

// ---- Calls
// ---------------------------------------------------------------------------------------

// Calls the function lying below its argCount values (this counted as the first, so argCount
// >= 1). The function and the argCount values are consumed whether the call succeeds or fails;
// on success the return value is pushed when keepResult is set. On failure lastError holds the
// error value; with raise set the runtime error handler saw it first. Fewer values on the stack
// than argCount + 1 fail with "invalid stack index", consuming nothing.
bool callOnStack(VM& vm, int argCount, bool keepResult, bool raise);

// ---- Native functions
// ----------------------------------------------------------------------------

// Pushes a native function over fn whose free values are the freeCount values on top (popped; the
// lowest becomes free value 0). paramCheck, typeMask and name as NativeClosure::create takes them
// (name is static text and names the function in call stacks). False with nothing changed when
// memory fails, freeCount exceeds the frame or the mask is not understood.
bool pushNative(VM& vm, NativeFunction fn, int freeCount, int paramCheck, const char* typeMask,
                const char* name);
// Inside a native: its free values (nativeFreeValue gives null past the count). A push may move
// the stack: the native's args are then invalid, as after a call (copy them first).
int nativeFreeValueCount(const VM& vm);
const Value& nativeFreeValue(const VM& vm, int index);

// ---- Host classes and instances
// ------------------------------------------------------------------

// Pushes a new class with tag; with hasBase its base is the class on top, which is popped.
// Members are added with slotNewSlot. False with nothing changed when memory fails or the base
// is not a class.
bool pushNewClass(VM& vm, bool hasBase, TypeTag tag);
// Pushes a new instance of the class at index (field defaults, no constructor run) holding host
// memory (pointer, size) that the class's instance release hook receives once (api.h
// setInstanceReleaseHook). False with nothing changed when memory fails or no class is there.
bool pushNewInstance(VM& vm, int classIndex, void* pointer, std::size_t size);

// ---- Error handlers
// ------------------------------------------------------------------------------

using CompileErrorHandler = void (*)(void* user, const char* message, const char* source, int line,
                                     int column);
// Receives the failures of compilations asked to raise their errors (null: none). The runtime
// error handler is set with setErrorHandler (api.h).
void setCompileErrorHandler(VM& vm, CompileErrorHandler handler, void* user);

// ---- State
// ---------------------------------------------------------------------------------------

// Idle: no call in progress. Running: a call is in progress (the host asks from a native or a
// handler). Suspended: the running thread is stopping at a suspend. The VM's own flow never
// suspends (suspend outside a thread is an error); collectGarbage (collector.h) runs the cycle
// collector.
enum class VMState : std::uint8_t { Idle, Running, Suspended };
VMState vmState(const VM& vm);

}  // namespace sq
