// The compiler's private state: the parser over the lexer, one FuncState per function being
// compiled, and the expression descriptions that code generation works on. Only the compiler's
// own files include it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "array.h"
#include "compiler.h"
#include "function_proto.h"
#include "lexer.h"
#include "memory.h"
#include "opcodes.h"
#include "string_table.h"
#include "table.h"
#include "value.h"
#include "vm.h"

namespace sq::detail {

// Thrown inside the compiler once the error is recorded; caught by compile().
struct CompileAbort {};

struct ActiveLocal {
    String* name;  // null for hidden registers (loop state)
    std::uint32_t reg;
    std::uint32_t info;  // index in FuncState::localInfos, or UINT32_MAX when hidden
};

struct LocalRecord {
    String* name;
    std::uint32_t reg;
    std::uint32_t startPc;
    std::uint32_t endPc;
};

struct FreeVarRecord {
    String* name;
    FreeVarSource source;
    std::uint32_t index;
};

// A pending jump list node (break, continue, fall-through).
struct JumpLink {
    std::uint32_t pc;
    std::int32_t next;
};

// A loop or switch that break (and, for loops, continue) leave.
struct BreakTarget {
    bool isLoop;
    int trapDepth;           // try regions open in the function when the target began
    std::int32_t breaks;     // list head in FuncState::jumps, -1 when empty
    std::int32_t continues;  // list head, loops only
};

struct FuncState {
    explicit FuncState(Memory& memory)
        : code(memory),
          lines(memory),
          literals(memory),
          functions(memory),
          actives(memory),
          localInfos(memory),
          freeVars(memory),
          jumps(memory),
          targets(memory) {}

    FuncState* parent = nullptr;
    Vector<Instruction> code;
    Vector<std::int32_t> lines;  // one per instruction
    ValueVector literals;
    Value literalIndex;  // table: literal -> its index
    ValueVector functions;
    Vector<ActiveLocal> actives;
    Vector<LocalRecord> localInfos;
    Vector<FreeVarRecord> freeVars;
    Vector<JumpLink> jumps;
    Vector<BreakTarget> targets;

    int freeReg = 1;    // first free register
    int maxReg = 1;     // registers used so far
    int activeTop = 1;  // registers held by locals and hidden loop state
    int trapDepth = 0;
    std::uint32_t localWrites = 0;
    std::uint32_t paramCount = 0;
    std::uint32_t defaultCount = 0;
    bool varargs = false;
    bool generator = false;
    Value name;
};

// What an expression has produced so far. Registers from `floor` upwards are temporaries the
// expression holds; freeing the expression returns them.
struct Expr {
    enum class Kind : std::uint8_t {
        Reg,     // value in reg (a temporary when reg >= floor)
        Local,   // a local variable in reg
        Slot,    // obj[key]: key is a literal index when keyLiteral, else a register
        Free,    // free variable reg
        Vargv,   // vargv[reg]
        Parent,  // reg.parent
    };
    Kind kind = Kind::Reg;
    int reg = 0;
    int obj = 0;
    int key = 0;
    bool keyLiteral = false;
    // Calls through this slot: 0 the caller's this (bare name), 1 a member, 2 the root (::name).
    std::uint8_t slotKind = 1;
    int floor = 0;
    std::int32_t callPc = -1;  // pc of the Call that produced the value, for tail calls
    // pc of the Move keeping a postfix ++/--'s old value, right before its Incr
    std::int32_t copyPc = -1;
    std::int32_t loadPc = -1;  // pc of the LoadInt/LoadFloat of a number constant
    int maxBefore = -1;        // the register count before that constant took its register
};

class Compiler {
public:
    Compiler(VM& vm, Reader reader, void* user, const char* sourceName, CompileError* error);
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    FunctionProto* run();

    // --- errors and tokens (compiler.cpp)
    [[noreturn]] void fail(const char* message, int line, int column);
    [[noreturn]] void failHere(const char* message);
    [[noreturn]] void failOutOfMemory();
    [[noreturn]] void failExpected(Token token);
    Token tok() const { return m_lex.token(); }
    void advance();
    void expect(Token token);
    bool accept(Token token);
    String* internText();  // the current identifier or string token's text
    String* intern(const char* text);
    String* expectIdentifier();
    void enter();
    void leave() { --m_depth; }

    // --- code generation (compiler.cpp)
    std::uint32_t pc() const { return static_cast<std::uint32_t>(m_fs->code.size()); }
    std::uint32_t emit(Op op, int a, int b, int c, int k = 0, int line = -1);
    std::uint32_t emitBx(Op op, int a, std::uint32_t bx, int line = -1);
    std::uint32_t emitJump(Op op, int a);
    void patchJump(std::uint32_t jumpPc, std::uint32_t target);
    void insertMove(std::uint32_t at, int dst, int src);
    int allocReg();
    void setFree(int reg);
    std::uint32_t literal(const Value& value);
    std::uint32_t literalString(String* s) { return literal(Value(s)); }
    std::int32_t addJump(std::int32_t head, std::uint32_t jumpPc);
    void patchList(std::int32_t head, std::uint32_t target);

    // --- scopes and names (compiler.cpp)
    void declareLocal(String* name, int reg);
    int reserveHidden();
    int scopeBegin() const { return static_cast<int>(m_fs->actives.size()); }
    void scopeEnd(int mark);
    int findLocal(FuncState* fs, String* name) const;
    int findFree(FuncState* fs, String* name) const;

    // --- expressions (compiler_expr.cpp)
    Expr commaExpr();
    Expr expression();
    Expr ternary();
    Expr binary(int minPrec);
    Expr prefix();
    Expr postfix();
    Expr primary();
    Expr nameExpr(String* name, int line, int column);
    Expr constantExpr(const Value& value);
    Expr assignment(Expr target, Token op, int line, int column);
    Expr call(Expr callee, int line);
    Expr increment(Expr target, bool increment, bool postfix, int line, int column);
    void checkAssignable(const Expr& e, Token op, int line, int column);
    void discharge(Expr& e);
    int anyReg(Expr& e);
    int nextReg(Expr& e);
    void toReg(Expr& e, int target);
    void freeExpr(const Expr& e) { setFree(e.floor); }
    int keyReg(Expr& e);
    Expr slot(int obj, String* name, int floor, std::uint8_t slotKind);
    void emitGet(int dst, const Expr& slotExpr);
    void emitSet(const Expr& slotExpr, int value);
    struct Guard {
        int reg;
        std::uint32_t pc;
        std::uint32_t writes;
        bool active;
    };
    Guard beginGuard(int reg);
    int endGuard(const Guard& guard, int reg);
    Expr tableConstructor();
    Expr arrayConstructor();
    void tableSlot(int table, Token end);
    Expr attributeTable();

    // --- statements (compiler_stmt.cpp)
    void statement();
    void statementEnd();
    void dropUnusedCopy(const Expr& e);
    void loopBack(std::uint32_t condition, std::uint32_t jumpFalse);
    bool takeNumberLiteral(const Expr& e, std::uint32_t& index);
    void block();
    void ifStatement();
    void whileStatement();
    void doStatement();
    void forStatement();
    void foreachStatement();
    void switchStatement();
    void breakStatement(bool isContinue);
    void returnStatement();
    void yieldStatement();
    void tryStatement();
    void localStatement();
    void functionStatement();
    void classStatement();
    void constStatement();
    void enumStatement();
    void subStatement();
    void localDecls();
    void caseBody();
    int pushTarget(bool isLoop);
    void popTarget(int index, std::uint32_t breakPc, std::uint32_t continuePc);

    // --- functions, classes, constants (compiler_func.cpp)
    // Compiles `(params) : (free) { body }` into a closure in a new register. With selfLocal
    // (a `local function`) the body starts with a local `name` holding the running closure,
    // unless a parameter or a listed free variable already has that name.
    Expr functionExpr(String* name, bool selfLocal = false);
    Expr classExpr();
    void classBody(int cls);
    Value scalarConstant();
    FunctionProto* finishFunction(FuncState& fs, bool isMain);

    VM& m_vm;
    Memory& m_memory;
    Lexer m_lex;
    const char* m_sourceName;
    CompileError* m_error;
    FuncState* m_fs = nullptr;
    int m_depth = 0;
    int m_line = 1;  // line of the last consumed token
    Value m_source;  // the source name as a string
    Value m_names;   // table holding every interned name of the compilation
};

}  // namespace sq::detail
