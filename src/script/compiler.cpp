// The compiler's entry point, error reporting, token handling, instruction emission and scopes.
#include "compiler.h"

#include <cstdio>
#include <cstring>

#include "compiler_internal.h"
#include "exec.h"

namespace sq {

namespace detail {

Compiler::Compiler(VM& vm, Reader reader, void* user, const char* sourceName, CompileError* error)
    : m_vm(vm),
      m_memory(vm.memory()),
      m_lex(vm.memory(), reader, user),
      m_sourceName(sourceName != nullptr ? sourceName : ""),
      m_error(error) {}

void Compiler::fail(const char* message, int line, int column) {
    if (m_error != nullptr) {
        m_error->message = message;
        m_error->sourceName = m_sourceName;
        m_error->line = line;
        m_error->column = column;
    }
    throw CompileAbort{};
}

void Compiler::failHere(const char* message) { fail(message, m_lex.line(), m_lex.column()); }

void Compiler::failOutOfMemory() { failHere("out of memory"); }

void Compiler::failExpected(Token token) {
    if (m_error == nullptr) failHere("expected token");
    std::snprintf(m_error->buffer, sizeof(m_error->buffer), "expected '%s'", tokenText(token));
    failHere(m_error->buffer);
}

void Compiler::advance() {
    m_line = m_lex.line();
    if (m_lex.next() == Token::Error) {
        const LexerError& e = m_lex.error();
        fail(e.message != nullptr ? e.message : "unexpected character", e.line, e.column);
    }
}

void Compiler::expect(Token token) {
    if (tok() != token) failExpected(token);
    advance();
}

bool Compiler::accept(Token token) {
    if (tok() != token) return false;
    advance();
    return true;
}

String* Compiler::internText() {
    String* s = m_vm.strings().intern(m_lex.text(), m_lex.textSize());
    if (s == nullptr) failOutOfMemory();
    Value v(s);
    Table* names = m_names.as<Table>();
    if (!names->contains(v) && !names->newSlot(v, Value::boolean(true))) failOutOfMemory();
    return s;
}

String* Compiler::intern(const char* text) {
    String* s = m_vm.strings().intern(text);
    if (s == nullptr) failOutOfMemory();
    Value v(s);
    Table* names = m_names.as<Table>();
    if (!names->contains(v) && !names->newSlot(v, Value::boolean(true))) failOutOfMemory();
    return s;
}

String* Compiler::expectIdentifier() {
    if (tok() != Token::Identifier) failExpected(Token::Identifier);
    String* s = internText();
    advance();
    return s;
}

void Compiler::enter() {
    if (++m_depth > kMaxNesting) failHere("nesting too deep");
}

std::uint32_t Compiler::emit(Op op, int a, int b, int c, int k, int line) {
    Instruction ins;
    ins.op = op;
    ins.k = static_cast<std::uint8_t>(k);
    ins.a = static_cast<std::uint16_t>(a);
    ins.b = static_cast<std::uint16_t>(b);
    ins.c = static_cast<std::uint16_t>(c);
    const std::uint32_t at = pc();
    if (!m_fs->code.push(ins) || !m_fs->lines.push(line >= 0 ? line : m_line)) failOutOfMemory();
    return at;
}

std::uint32_t Compiler::emitBx(Op op, int a, std::uint32_t bx, int line) {
    const std::uint32_t at = emit(op, a, 0, 0, 0, line);
    m_fs->code[at].setBx(bx);
    return at;
}

std::uint32_t Compiler::emitJump(Op op, int a) { return emitBx(op, a, 0); }

void Compiler::patchJump(std::uint32_t jumpPc, std::uint32_t target) {
    const std::int32_t offset =
        static_cast<std::int32_t>(target) - static_cast<std::int32_t>(jumpPc + 1);
    m_fs->code[jumpPc].setBx(static_cast<std::uint32_t>(offset));
}

// Inserts a Move at `at`, shifting later instructions. Only used inside one expression, whose
// jumps are relative and stay on one side of the insertion point.
void Compiler::insertMove(std::uint32_t at, int dst, int src) {
    FuncState& fs = *m_fs;
    const std::uint32_t end = pc();
    emit(Op::Move, dst, src, 0);
    const Instruction ins = fs.code[end];
    const std::int32_t line = fs.lines[end];
    for (std::uint32_t i = end; i > at; --i) {
        fs.code[i] = fs.code[i - 1];
        fs.lines[i] = fs.lines[i - 1];
    }
    fs.code[at] = ins;
    fs.lines[at] = line;
}

int Compiler::allocReg() {
    FuncState& fs = *m_fs;
    if (fs.freeReg >= kMaxRegisters) failHere("too many local variables");
    const int r = fs.freeReg++;
    if (fs.freeReg > fs.maxReg) fs.maxReg = fs.freeReg;
    return r;
}

void Compiler::setFree(int reg) {
    if (reg < m_fs->activeTop) reg = m_fs->activeTop;
    m_fs->freeReg = reg;
    if (reg > m_fs->maxReg) m_fs->maxReg = reg;
}

std::uint32_t Compiler::literal(const Value& value) {
    FuncState& fs = *m_fs;
    Table* index = fs.literalIndex.as<Table>();
    Value found;
    if (index->get(value, found)) return static_cast<std::uint32_t>(found.asInteger());
    const std::uint32_t n = static_cast<std::uint32_t>(fs.literals.size());
    if (!fs.literals.push(value) ||
        !index->newSlot(value, Value::integer(static_cast<std::int32_t>(n)))) {
        failOutOfMemory();
    }
    return n;
}

std::int32_t Compiler::addJump(std::int32_t head, std::uint32_t jumpPc) {
    if (!m_fs->jumps.push(JumpLink{jumpPc, head})) failOutOfMemory();
    return static_cast<std::int32_t>(m_fs->jumps.size() - 1);
}

void Compiler::patchList(std::int32_t head, std::uint32_t target) {
    while (head >= 0) {
        const JumpLink link = m_fs->jumps[static_cast<std::size_t>(head)];
        patchJump(link.pc, target);
        head = link.next;
    }
}

void Compiler::declareLocal(String* name, int reg) {
    FuncState& fs = *m_fs;
    const std::uint32_t info = static_cast<std::uint32_t>(fs.localInfos.size());
    if (!fs.localInfos.push(LocalRecord{name, static_cast<std::uint32_t>(reg), pc(), 0}) ||
        !fs.actives.push(ActiveLocal{name, static_cast<std::uint32_t>(reg), info})) {
        failOutOfMemory();
    }
    if (reg + 1 > fs.activeTop) fs.activeTop = reg + 1;
    if (fs.freeReg < fs.activeTop) fs.freeReg = fs.activeTop;
    if (fs.maxReg < fs.freeReg) fs.maxReg = fs.freeReg;
}

int Compiler::reserveHidden() {
    FuncState& fs = *m_fs;
    const int reg = allocReg();
    if (!fs.actives.push(ActiveLocal{nullptr, static_cast<std::uint32_t>(reg), UINT32_MAX}))
        failOutOfMemory();
    fs.activeTop = reg + 1;
    return reg;
}

void Compiler::scopeEnd(int mark) {
    FuncState& fs = *m_fs;
    while (static_cast<int>(fs.actives.size()) > mark) {
        const ActiveLocal& local = fs.actives.back();
        if (local.info != UINT32_MAX) fs.localInfos[local.info].endPc = pc();
        fs.actives.pop();
    }
    fs.activeTop = fs.actives.empty() ? 1 : static_cast<int>(fs.actives.back().reg) + 1;
    fs.freeReg = fs.activeTop;
}

int Compiler::findLocal(FuncState* fs, String* name) const {
    for (std::size_t i = fs->actives.size(); i > 0; --i) {
        if (fs->actives[i - 1].name == name) return static_cast<int>(fs->actives[i - 1].reg);
    }
    return -1;
}

int Compiler::findFree(FuncState* fs, String* name) const {
    for (std::size_t i = 0; i < fs->freeVars.size(); ++i) {
        if (fs->freeVars[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

FunctionProto* Compiler::run() {
    m_names = m_vm.makeTable();
    if (m_names.isNull()) return nullptr;
    FuncState main(m_memory);
    main.literalIndex = m_vm.makeTable();
    if (main.literalIndex.isNull()) return nullptr;
    m_fs = &main;
    try {
        m_source = Value(intern(m_sourceName));
        main.name = Value(intern("main"));
        declareLocal(intern("this"), 0);
        advance();
        while (tok() != Token::End) statement();
        emit(Op::Return, 0, 0, 0, 0);
        return finishFunction(main, true);
    } catch (const CompileAbort&) {
        m_fs = nullptr;
        return nullptr;
    }
}

}  // namespace detail

FunctionProto* compile(VM& vm, Reader reader, void* user, const char* sourceName, bool raiseErrors,
                       CompileError* error) {
    CompileError local;
    CompileError* out = error != nullptr ? error : &local;
    out->message = nullptr;
    out->sourceName = sourceName;
    out->line = 0;
    out->column = 0;
    FunctionProto* proto = nullptr;
    {
        detail::Compiler compiler(vm, reader, user, sourceName, out);
        proto = compiler.run();
    }
    if (proto == nullptr && out->message == nullptr) {
        out->message = "out of memory";
        out->line = 1;
        out->column = 1;
    }
    const ExecState& ex = vm.exec();
    if (proto == nullptr && raiseErrors && ex.compileErrorHandler != nullptr)
        ex.compileErrorHandler(ex.compileErrorUser, out->message, sourceName, out->line,
                               out->column);
    return proto;
}

}  // namespace sq
