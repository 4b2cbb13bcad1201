// A compiled function: its instructions (opcodes.h), literals, nested prototypes, local-variable
// ranges, line table and free-variable sources, with its parameter counts and flags. Made by the
// compiler, immutable afterwards, shared by every closure made from it. Counted like every other
// object; every array lives in the VM's Memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "object.h"
#include "opcodes.h"
#include "value.h"

namespace sq {

class String;
struct MemberCacheEntry;

// A named local variable (parameters included) living in register `reg` for the instructions
// startPc <= pc < endPc.
struct LocalVarInfo {
    Value name;
    std::uint32_t reg = 0;
    std::uint32_t startPc = 0;
    std::uint32_t endPc = 0;
};

// From the instruction at `pc` on (up to the next entry) the source line is `line`.
struct LineInfo {
    std::uint32_t pc;
    std::int32_t line;
};

// Where a Closure instruction takes each free variable from, in the enclosing frame.
enum class FreeVarSource : std::uint8_t {
    Local,  // the enclosing function's register `index`
    Free,   // the enclosing function's free variable `index`
    Named,  // a run-time read of `name` from the enclosing function's this (then the root)
};

struct FreeVarInfo {
    Value name;
    FreeVarSource source = FreeVarSource::Named;
    std::uint32_t index = 0;
};

class FunctionProto final : public Object {
public:
    // An empty prototype (count zero: wrap it at once), or null when memory fails.
    static FunctionProto* create(VM& vm);

    // Sizes the arrays (every element default-made); false when memory fails, with the
    // prototype left as it was. Called once, by the compiler.
    bool allocate(std::uint32_t codeSize, std::uint32_t literalCount, std::uint32_t functionCount,
                  std::uint32_t localCount, std::uint32_t lineCount, std::uint32_t freeVarCount);

    const Instruction* code() const { return m_code; }
    std::uint32_t codeSize() const { return m_codeSize; }
    const Value* literals() const { return m_literals; }
    std::uint32_t literalCount() const { return m_literalCount; }
    // Nested prototypes, each holding one reference.
    FunctionProto* const* functions() const { return m_functions; }
    std::uint32_t functionCount() const { return m_functionCount; }
    const LocalVarInfo* locals() const { return m_locals; }
    std::uint32_t localCount() const { return m_localCount; }
    const LineInfo* lines() const { return m_lines; }
    std::uint32_t lineCount() const { return m_lineCount; }
    const FreeVarInfo* freeVars() const { return m_freeVars; }
    std::uint32_t freeVarCount() const { return m_freeVarCount; }

    // One entry per instruction for the interpreter's member reads and writes (run-time state,
    // never written to a compiled file); null when the code is empty.
    MemberCacheEntry* memberCache() const { return m_memberCache; }

    // The source line of the instruction at pc (0 when the table is empty).
    std::int32_t lineAt(std::uint32_t pc) const;

    // Declared parameters, not counting this nor the `...`.
    std::uint32_t paramCount = 0;
    // How many of the last parameters have default values.
    std::uint32_t defaultCount = 0;
    // Registers a frame needs (this, parameters, locals, temporaries).
    std::uint32_t registerCount = 1;
    bool varargs = false;
    bool generator = false;
    bool debugInfo = false;  // compiled while debug info was enabled: line events for the hook
    Value name;              // a string
    Value sourceName;        // a string

    // Writable arrays, for the compiler.
    Instruction* mutableCode() { return m_code; }
    Value* mutableLiterals() { return m_literals; }
    FunctionProto** mutableFunctions() { return m_functions; }
    LocalVarInfo* mutableLocals() { return m_locals; }
    LineInfo* mutableLines() { return m_lines; }
    FreeVarInfo* mutableFreeVars() { return m_freeVars; }

    // Collectable: literals may be tables (enumerations) that scripts can fill with anything.
    void clearReferences() override;
    // Literals, nested prototypes and the name strings.
    void visitReferences(ReferenceVisitor visit, void* user) const override;

private:
    friend class Memory;
    template <class T>
    friend void destroyFixedObject(T* object, Memory& memory);

    explicit FunctionProto(VM& vm);
    ~FunctionProto() override;
    void destroy() override;
    void freeArrays();

    Instruction* m_code = nullptr;
    std::uint32_t m_codeSize = 0;
    Value* m_literals = nullptr;
    std::uint32_t m_literalCount = 0;
    FunctionProto** m_functions = nullptr;
    std::uint32_t m_functionCount = 0;
    LocalVarInfo* m_locals = nullptr;
    std::uint32_t m_localCount = 0;
    LineInfo* m_lines = nullptr;
    std::uint32_t m_lineCount = 0;
    FreeVarInfo* m_freeVars = nullptr;
    std::uint32_t m_freeVarCount = 0;
    MemberCacheEntry* m_memberCache = nullptr;
    std::uint32_t m_memberCacheSize = 0;
};

}  // namespace sq
