// Functions, classes, constants and enumerations, and the making of finished prototypes.
#include "compiler_internal.h"
#include "exec.h"

namespace sq::detail {

Expr Compiler::functionExpr(String* name, bool selfLocal) {
    FuncState& outer = *m_fs;
    Expr result;
    result.floor = outer.freeReg;
    const int closure = allocReg();
    result.reg = closure;
    expect(Token::LeftParen);

    Vector<String*> params(m_memory);
    std::uint32_t defaults = 0;
    bool varargs = false;
    while (tok() != Token::RightParen) {
        if (tok() == Token::Ellipsis) {
            advance();
            varargs = true;
            break;
        }
        String* param = expectIdentifier();
        if (accept(Token::Assign)) {
            // Default values are evaluated where the closure is made, above its register.
            Expr value = expression();
            nextReg(value);
            ++defaults;
        } else if (defaults > 0) {
            failExpected(Token::Assign);
        }
        if (!params.push(param)) failOutOfMemory();
        if (!accept(Token::Comma)) break;
    }
    expect(Token::RightParen);

    FuncState inner(m_memory);
    inner.parent = &outer;
    inner.literalIndex = m_vm.makeTable();
    if (inner.literalIndex.isNull()) failOutOfMemory();
    inner.name = Value(name);
    inner.paramCount = static_cast<std::uint32_t>(params.size());
    inner.defaultCount = defaults;
    inner.varargs = varargs;

    if (accept(Token::Colon)) {
        expect(Token::LeftParen);
        while (tok() != Token::RightParen) {
            String* freeName = expectIdentifier();
            FreeVarRecord record{freeName, FreeVarSource::Named, 0};
            const int local = findLocal(&outer, freeName);
            const int free = local >= 0 ? -1 : findFree(&outer, freeName);
            if (local >= 0) {
                record.source = FreeVarSource::Local;
                record.index = static_cast<std::uint32_t>(local);
            } else if (free >= 0) {
                record.source = FreeVarSource::Free;
                record.index = static_cast<std::uint32_t>(free);
            }
            if (!inner.freeVars.push(record)) failOutOfMemory();
            if (!accept(Token::Comma)) break;
        }
        expect(Token::RightParen);
    }

    if (tok() != Token::LeftBrace) failExpected(Token::LeftBrace);
    enter();
    m_fs = &inner;
    declareLocal(intern("this"), 0);
    for (std::size_t i = 0; i < params.size(); ++i) declareLocal(params[i], allocReg());
    if (selfLocal && findLocal(&inner, name) < 0 && findFree(&inner, name) < 0) {
        // Nested functions do not see the enclosing locals, so the function reaches itself
        // through a local of its own, loaded from its frame (no reference cycle).
        const int self = allocReg();
        emit(Op::LoadSelf, self, 0, 0);
        declareLocal(name, self);
    }
    advance();  // {
    while (tok() != Token::RightBrace) {
        if (tok() == Token::End) failExpected(Token::RightBrace);
        statement();
    }
    const int endLine = m_lex.line();
    advance();
    emit(Op::Return, 0, 0, 0, 0, endLine);
    m_fs = &outer;
    leave();

    FunctionProto* proto = finishFunction(inner, false);
    Value held(proto);
    proto->decRef();
    if (!outer.functions.push(held)) failOutOfMemory();
    emitBx(Op::Closure, closure, static_cast<std::uint32_t>(outer.functions.size() - 1));
    setFree(closure + 1);
    return result;
}

Expr Compiler::classExpr() {
    const int line = m_line;
    Expr result;
    result.floor = m_fs->freeReg;
    const int cls = allocReg();
    result.reg = cls;
    int flags = 0;
    int base = 0;
    int attrs = 0;
    if (accept(Token::Extends)) {
        Expr b = expression();
        base = nextReg(b);
        flags |= 1;
    }
    if (tok() == Token::AttributeOpen) {
        Expr a = attributeTable();
        attrs = nextReg(a);
        flags |= 2;
    }
    emit(Op::NewClass, cls, base, attrs, flags, line);
    setFree(cls + 1);
    classBody(cls);
    return result;
}

void Compiler::classBody(int cls) {
    expect(Token::LeftBrace);
    while (tok() != Token::RightBrace) {
        if (accept(Token::Semicolon)) continue;
        const int line = m_lex.line();
        const int key = allocReg();
        int flags = 0;
        if (tok() == Token::AttributeOpen) {
            Expr a = attributeTable();
            nextReg(a);
            flags |= 2;
        }
        String* name = nullptr;
        Expr value;
        switch (tok()) {
            case Token::Static:
                advance();
                flags |= 1;
                name = expectIdentifier();
                expect(Token::Assign);
                value = expression();
                break;
            case Token::Function:
                advance();
                name = expectIdentifier();
                value = functionExpr(name);
                break;
            case Token::Constructor:
                advance();
                name = intern("constructor");
                value = functionExpr(name);
                break;
            case Token::LeftBracket: {
                advance();
                Expr k = expression();
                toReg(k, key);
                setFree((flags & 2) != 0 ? key + 2 : key + 1);
                expect(Token::RightBracket);
                expect(Token::Assign);
                value = expression();
                break;
            }
            case Token::Identifier:
                name = internText();
                advance();
                expect(Token::Assign);
                value = expression();
                break;
            default:
                failExpected(Token::RightBrace);
        }
        if (name != nullptr) emitBx(Op::LoadLiteral, key, literalString(name), line);
        emit(Op::NewMember, cls, key, anyReg(value), flags, line);
        setFree(key);
        accept(Token::Semicolon);
    }
    advance();
}

void Compiler::functionStatement() {
    advance();
    const int line = m_lex.line();
    const int column = m_lex.column();
    String* name = expectIdentifier();
    Expr target;
    if (tok() == Token::DoubleColon) {
        Expr holder = nameExpr(name, line, column);
        while (accept(Token::DoubleColon)) {
            String* member = expectIdentifier();
            const int o = anyReg(holder);
            if (tok() == Token::DoubleColon) {
                holder = slot(o, member, holder.floor, 1);
            } else {
                target = slot(o, member, holder.floor, 1);
                name = member;
            }
        }
    } else {
        target = slot(0, name, m_fs->freeReg, 0);
    }
    const int key = keyReg(target);
    Expr f = functionExpr(name);
    emit(Op::NewSlot, target.obj, key, f.reg, 0, line);
}

void Compiler::classStatement() {
    advance();
    const int line = m_lex.line();
    const int column = m_lex.column();
    String* name = expectIdentifier();
    Expr target;
    if (tok() == Token::Dot) {
        Expr holder = nameExpr(name, line, column);
        while (accept(Token::Dot)) {
            String* member = expectIdentifier();
            const int o = anyReg(holder);
            if (tok() == Token::Dot) {
                holder = slot(o, member, holder.floor, 1);
            } else {
                target = slot(o, member, holder.floor, 1);
            }
        }
    } else {
        target = slot(0, name, m_fs->freeReg, 0);
    }
    const int key = keyReg(target);
    Expr c = classExpr();
    emit(Op::NewSlot, target.obj, key, c.reg, 0, line);
}

Value Compiler::scalarConstant() {
    const bool negative = accept(Token::Minus);
    Value v;
    if (tok() == Token::Integer) {
        const std::uint32_t bits = static_cast<std::uint32_t>(m_lex.integer());
        v = Value::integer(static_cast<std::int32_t>(negative ? 0u - bits : bits));
    } else if (tok() == Token::Float) {
        v = Value::number(negative ? -m_lex.real() : m_lex.real());
    } else if (tok() == Token::String && !negative) {
        v = Value(internText());
    } else {
        failHere("scalar expected : integer,float or string");
    }
    advance();
    return v;
}

void Compiler::constStatement() {
    advance();
    String* name = expectIdentifier();
    expect(Token::Assign);
    const Value value = scalarConstant();
    if (!m_vm.setConstant(Value(name), value)) failOutOfMemory();
    statementEnd();
}

void Compiler::enumStatement() {
    advance();
    String* name = expectIdentifier();
    expect(Token::LeftBrace);
    const Value table = m_vm.makeTable();
    if (table.isNull()) failOutOfMemory();
    std::int32_t counter = 0;
    while (tok() != Token::RightBrace) {
        String* member = expectIdentifier();
        Value value;
        if (accept(Token::Assign)) {
            value = scalarConstant();
        } else {
            value = Value::integer(counter++);
        }
        if (!table.as<Table>()->newSlot(Value(member), value)) failOutOfMemory();
        accept(Token::Comma);
    }
    advance();
    if (!m_vm.setConstant(Value(name), table)) failOutOfMemory();
}

FunctionProto* Compiler::finishFunction(FuncState& fs, bool isMain) {
    (void)isMain;
    const std::uint32_t codeSize = static_cast<std::uint32_t>(fs.code.size());
    for (const ActiveLocal& local : fs.actives) {
        if (local.info != UINT32_MAX) fs.localInfos[local.info].endPc = codeSize;
    }
    std::uint32_t runs = 0;
    for (std::uint32_t i = 0; i < codeSize; ++i) {
        if (i == 0 || fs.lines[i] != fs.lines[i - 1]) ++runs;
    }
    FunctionProto* proto = FunctionProto::create(m_vm);
    if (proto == nullptr) failOutOfMemory();
    Value held(proto);
    if (!proto->allocate(codeSize, static_cast<std::uint32_t>(fs.literals.size()),
                         static_cast<std::uint32_t>(fs.functions.size()),
                         static_cast<std::uint32_t>(fs.localInfos.size()), runs,
                         static_cast<std::uint32_t>(fs.freeVars.size()))) {
        failOutOfMemory();
    }
    Instruction* code = proto->mutableCode();
    LineInfo* lines = proto->mutableLines();
    std::uint32_t run = 0;
    for (std::uint32_t i = 0; i < codeSize; ++i) {
        code[i] = fs.code[i];
        if (i == 0 || fs.lines[i] != fs.lines[i - 1]) lines[run++] = LineInfo{i, fs.lines[i]};
    }
    Value* literals = proto->mutableLiterals();
    for (std::size_t i = 0; i < fs.literals.size(); ++i) literals[i] = fs.literals[i];
    FunctionProto** functions = proto->mutableFunctions();
    for (std::size_t i = 0; i < fs.functions.size(); ++i) {
        FunctionProto* f = fs.functions[i].as<FunctionProto>();
        f->incRef();
        functions[i] = f;
    }
    LocalVarInfo* locals = proto->mutableLocals();
    for (std::size_t i = 0; i < fs.localInfos.size(); ++i) {
        const LocalRecord& r = fs.localInfos[i];
        locals[i].name = Value(r.name);
        locals[i].reg = r.reg;
        locals[i].startPc = r.startPc;
        locals[i].endPc = r.endPc;
    }
    FreeVarInfo* freeVars = proto->mutableFreeVars();
    for (std::size_t i = 0; i < fs.freeVars.size(); ++i) {
        freeVars[i].name = Value(fs.freeVars[i].name);
        freeVars[i].source = fs.freeVars[i].source;
        freeVars[i].index = fs.freeVars[i].index;
    }
    proto->paramCount = fs.paramCount;
    proto->defaultCount = fs.defaultCount;
    proto->registerCount = static_cast<std::uint32_t>(fs.maxReg);
    proto->varargs = fs.varargs;
    proto->generator = fs.generator;
    proto->debugInfo = m_vm.exec().debugInfo;
    proto->name = fs.name;
    proto->sourceName = m_source;
    proto->incRef();
    return proto;
}

}  // namespace sq::detail
