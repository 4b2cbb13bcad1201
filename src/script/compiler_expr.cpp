// Expressions: precedence levels, assignments, postfix access, calls and constructors.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "compiler_internal.h"
#include "opcodes.h"

namespace sq::detail {

namespace {

// Binding power of a binary operator (higher binds tighter), 0 when the token is none.
int exprBinaryPrec(Token t) {
    switch (t) {
        case Token::OrOr:
            return 1;
        case Token::AndAnd:
        case Token::In:
        case Token::Instanceof:
            return 2;
        case Token::Pipe:
            return 3;
        case Token::Caret:
            return 4;
        case Token::Ampersand:
            return 5;
        case Token::EqualEqual:
        case Token::NotEqual:
            return 6;
        case Token::Less:
        case Token::LessEqual:
        case Token::Greater:
        case Token::GreaterEqual:
            return 7;
        case Token::ShiftLeft:
        case Token::ShiftRight:
        case Token::UnsignedShiftRight:
            return 8;
        case Token::Plus:
        case Token::Minus:
            return 9;
        case Token::Star:
        case Token::Slash:
        case Token::Percent:
            return 10;
        default:
            return 0;
    }
}

Op exprBinaryOp(Token t) {
    switch (t) {
        case Token::In:
            return Op::In;
        case Token::Instanceof:
            return Op::InstanceOf;
        case Token::Pipe:
            return Op::BitOr;
        case Token::Caret:
            return Op::BitXor;
        case Token::Ampersand:
            return Op::BitAnd;
        case Token::EqualEqual:
            return Op::Eq;
        case Token::NotEqual:
            return Op::Ne;
        case Token::Less:
            return Op::Lt;
        case Token::LessEqual:
            return Op::Le;
        case Token::Greater:
            return Op::Gt;
        case Token::GreaterEqual:
            return Op::Ge;
        case Token::ShiftLeft:
            return Op::Shl;
        case Token::ShiftRight:
            return Op::Shr;
        case Token::UnsignedShiftRight:
            return Op::UShr;
        case Token::Plus:
        case Token::PlusAssign:
            return Op::Add;
        case Token::Minus:
        case Token::MinusAssign:
            return Op::Sub;
        case Token::Star:
        case Token::StarAssign:
            return Op::Mul;
        case Token::Slash:
        case Token::SlashAssign:
            return Op::Div;
        default:
            return Op::Mod;
    }
}

// The form of op taking its right operand from the literal table, Op::Count when none.
Op exprLiteralForm(Op op) {
    switch (op) {
        case Op::Add:
            return Op::AddK;
        case Op::Sub:
            return Op::SubK;
        case Op::Mul:
            return Op::MulK;
        case Op::Div:
            return Op::DivK;
        case Op::Mod:
            return Op::ModK;
        case Op::Eq:
            return Op::EqK;
        case Op::Ne:
            return Op::NeK;
        case Op::Lt:
            return Op::LtK;
        case Op::Le:
            return Op::LeK;
        case Op::Gt:
            return Op::GtK;
        case Op::Ge:
            return Op::GeK;
        default:
            return Op::Count;
    }
}

bool exprIsAssignOp(Token t) {
    switch (t) {
        case Token::Assign:
        case Token::NewSlot:
        case Token::PlusAssign:
        case Token::MinusAssign:
        case Token::StarAssign:
        case Token::SlashAssign:
        case Token::PercentAssign:
            return true;
        default:
            return false;
    }
}

}  // namespace

Compiler::Guard Compiler::beginGuard(int reg) {
    if (reg <= 0 || reg >= m_fs->activeTop) return Guard{0, 0, 0, false};
    return Guard{allocReg(), pc(), m_fs->localWrites, true};
}

// A local read before more code runs is copied when that code assigned a local meanwhile.
int Compiler::endGuard(const Guard& guard, int reg) {
    if (!guard.active || guard.writes == m_fs->localWrites) return reg;
    insertMove(guard.pc, guard.reg, reg);
    return guard.reg;
}

Expr Compiler::slot(int obj, String* name, int floor, std::uint8_t slotKind) {
    Expr e;
    e.kind = Expr::Kind::Slot;
    e.obj = obj;
    e.floor = floor;
    e.slotKind = slotKind;
    const std::uint32_t index = literalString(name);
    if (index <= kMaxShortLiteral) {
        e.key = static_cast<int>(index);
        e.keyLiteral = true;
    } else {
        e.key = allocReg();
        emitBx(Op::LoadLiteral, e.key, index);
    }
    return e;
}

void Compiler::emitGet(int dst, const Expr& s) {
    emit(s.keyLiteral ? Op::GetK : Op::Get, dst, s.obj, s.key);
}

void Compiler::emitSet(const Expr& s, int value) {
    emit(s.keyLiteral ? Op::SetK : Op::Set, s.obj, s.key, value);
}

// The slot's key in a register.
int Compiler::keyReg(Expr& e) {
    if (!e.keyLiteral) return e.key;
    const int r = allocReg();
    emitBx(Op::LoadLiteral, r, static_cast<std::uint32_t>(e.key));
    e.key = r;
    e.keyLiteral = false;
    return r;
}

void Compiler::discharge(Expr& e) {
    int r = 0;
    switch (e.kind) {
        case Expr::Kind::Reg:
        case Expr::Kind::Local:
            return;
        case Expr::Kind::Slot:
            setFree(e.floor);
            r = allocReg();
            emitGet(r, e);
            break;
        case Expr::Kind::Free:
            setFree(e.floor);
            r = allocReg();
            emit(Op::GetFree, r, e.reg, 0);
            break;
        case Expr::Kind::Vargv:
            setFree(e.floor);
            r = allocReg();
            emit(Op::GetVargv, r, e.reg, 0);
            break;
        case Expr::Kind::Parent:
            setFree(e.floor);
            r = allocReg();
            emit(Op::GetParent, r, e.reg, 0);
            break;
    }
    e.kind = Expr::Kind::Reg;
    e.reg = r;
    e.callPc = -1;
}

int Compiler::anyReg(Expr& e) {
    discharge(e);
    return e.reg;
}

int Compiler::nextReg(Expr& e) {
    discharge(e);
    if (e.kind == Expr::Kind::Reg && e.reg == e.floor && e.reg >= m_fs->activeTop) {
        setFree(e.floor + 1);
        return e.reg;
    }
    setFree(e.floor);
    const int r = allocReg();
    emit(Op::Move, r, e.reg, 0);
    e.kind = Expr::Kind::Reg;
    e.reg = r;
    e.floor = r;
    e.callPc = -1;
    return r;
}

void Compiler::toReg(Expr& e, int target) {
    discharge(e);
    if (e.reg != target) emit(Op::Move, target, e.reg, 0);
}

Expr Compiler::commaExpr() {
    Expr e = expression();
    while (accept(Token::Comma)) {
        dropUnusedCopy(e);
        freeExpr(e);
        e = expression();
    }
    return e;
}

Expr Compiler::expression() {
    enter();
    Expr e = ternary();
    if (exprIsAssignOp(tok())) {
        const Token op = tok();
        const int line = m_lex.line();
        const int column = m_lex.column();
        advance();
        e = assignment(e, op, line, column);
    }
    leave();
    return e;
}

void Compiler::checkAssignable(const Expr& e, Token op, int line, int column) {
    switch (e.kind) {
        case Expr::Kind::Local:
            if (op == Token::NewSlot) fail("can't 'create' a local slot", line, column);
            return;
        case Expr::Kind::Slot:
            return;
        case Expr::Kind::Free:
            fail("free variables cannot be modified", line, column);
        case Expr::Kind::Parent:
            fail("parent cannot be set", line, column);
        default:
            fail("can't assign expression", line, column);
    }
}

Expr Compiler::assignment(Expr target, Token op, int line, int column) {
    checkAssignable(target, op, line, column);
    FuncState& fs = *m_fs;
    if (target.kind == Expr::Kind::Local) {
        const int local = target.reg;
        Expr value = expression();
        if (op == Token::Assign) {
            toReg(value, local);
        } else {
            const Op binOp = exprBinaryOp(op);
            std::uint32_t lit = 0;
            if (takeNumberLiteral(value, lit)) {
                emit(exprLiteralForm(binOp), local, local, static_cast<int>(lit), 0, line);
            } else {
                const int r = anyReg(value);
                emit(binOp, local, local, r, 0, line);
            }
        }
        ++fs.localWrites;
        setFree(target.floor);
        Expr result;
        result.kind = Expr::Kind::Local;
        result.reg = local;
        result.floor = target.floor;
        return result;
    }
    // A slot: the key in a register for `<-`, the old value first for compound forms.
    if (op == Token::NewSlot) keyReg(target);
    int old = -1;
    if (op != Token::Assign && op != Token::NewSlot) {
        old = allocReg();
        emitGet(old, target);
    }
    const Guard objGuard = beginGuard(target.obj);
    const Guard keyGuard = target.keyLiteral ? Guard{0, 0, 0, false} : beginGuard(target.key);
    Expr value = expression();
    int v = anyReg(value);
    target.obj = endGuard(objGuard, target.obj);
    if (!target.keyLiteral) target.key = endGuard(keyGuard, target.key);
    if (old >= 0) {
        emit(exprBinaryOp(op), old, old, v, 0, line);
        v = old;
    }
    if (op == Token::NewSlot) {
        emit(Op::NewSlot, target.obj, target.key, v, 0, line);
    } else {
        emit(target.keyLiteral ? Op::SetK : Op::Set, target.obj, target.key, v, 0, line);
    }
    Expr result;
    result.kind = Expr::Kind::Reg;
    result.reg = v;
    result.floor = target.floor;
    setFree(v >= target.floor ? v + 1 : target.floor);
    return result;
}

Expr Compiler::ternary() {
    Expr cond = binary(1);
    if (tok() != Token::Question) return cond;
    advance();
    const int floor = cond.floor;
    const int c = anyReg(cond);
    const std::uint32_t jumpFalse = emitJump(Op::JumpIfFalse, c);
    setFree(floor);
    const int target = m_fs->freeReg;
    Expr yes = expression();
    toReg(yes, target);
    setFree(target + 1);
    const std::uint32_t jumpEnd = emitJump(Op::Jump, 0);
    patchJump(jumpFalse, pc());
    expect(Token::Colon);
    setFree(target);
    Expr no = expression();
    toReg(no, target);
    patchJump(jumpEnd, pc());
    setFree(target + 1);
    Expr result;
    result.reg = target;
    result.floor = floor;
    return result;
}

Expr Compiler::binary(int minPrec) {
    Expr left = prefix();
    for (;;) {
        const Token op = tok();
        const int prec = exprBinaryPrec(op);
        if (prec == 0 || prec < minPrec) return left;
        const int line = m_lex.line();
        advance();
        const int floor = left.floor;
        if (op == Token::AndAnd || op == Token::OrOr) {
            const int r = nextReg(left);
            const std::uint32_t jump =
                emitJump(op == Token::AndAnd ? Op::JumpIfFalse : Op::JumpIfTrue, r);
            Expr right = binary(prec + 1);
            toReg(right, r);
            setFree(r + 1);
            patchJump(jump, pc());
            left = Expr();
            left.reg = r;
            left.floor = r;
            continue;
        }
        int l = anyReg(left);
        const Guard guard = beginGuard(l);
        Expr right = binary(prec + 1);
        const int r = anyReg(right);
        l = endGuard(guard, l);
        const Op binOp = exprBinaryOp(op);
        std::uint32_t lit = 0;
        const bool useLiteral =
            exprLiteralForm(binOp) != Op::Count && takeNumberLiteral(right, lit);
        setFree(floor);
        const int target = allocReg();
        if (useLiteral) {
            emit(exprLiteralForm(binOp), target, l, static_cast<int>(lit), 0, line);
        } else {
            emit(binOp, target, l, r, 0, line);
        }
        left = Expr();
        left.reg = target;
        left.floor = floor;
    }
}

Expr Compiler::prefix() {
    enter();
    const Token t = tok();
    const int line = m_lex.line();
    const int column = m_lex.column();
    Op op = Op::Neg;
    switch (t) {
        case Token::Minus:
            op = Op::Neg;
            break;
        case Token::Tilde:
            op = Op::BitNot;
            break;
        case Token::Not:
            op = Op::Not;
            break;
        case Token::Typeof:
            op = Op::TypeOf;
            break;
        case Token::Clone:
            op = Op::Clone;
            break;
        case Token::Resume:
            op = Op::Resume;
            break;
        case Token::Delete: {
            advance();
            Expr e = prefix();
            if (e.kind != Expr::Kind::Slot) fail("can't delete expression", line, column);
            const int key = keyReg(e);
            setFree(e.floor);
            const int r = allocReg();
            emit(Op::Delete, r, e.obj, key, 0, line);
            Expr result;
            result.reg = r;
            result.floor = e.floor;
            leave();
            return result;
        }
        case Token::PlusPlus:
        case Token::MinusMinus: {
            advance();
            Expr e = prefix();
            Expr result = increment(e, t == Token::PlusPlus, false, line, column);
            leave();
            return result;
        }
        default:
            // Only prefix operators nest here; a primary expression counts where it nests.
            leave();
            return postfix();
    }
    advance();
    Expr e = prefix();
    const int floor = e.floor;
    const int r = anyReg(e);
    setFree(floor);
    const int target = allocReg();
    emit(op, target, r, 0, 0, line);
    Expr result;
    result.reg = target;
    result.floor = floor;
    leave();
    return result;
}

Expr Compiler::increment(Expr target, bool up, bool postfix, int line, int column) {
    checkAssignable(target, Token::Assign, line, column);
    const int k = up ? 2 : 0;
    Expr result;
    result.floor = target.floor;
    if (target.kind == Expr::Kind::Local) {
        const int local = target.reg;
        ++m_fs->localWrites;
        if (!postfix) {
            emit(Op::Incr, local, local, 0, k, line);
            result.kind = Expr::Kind::Local;
            result.reg = local;
            return result;
        }
        setFree(target.floor);
        const int r = allocReg();
        result.copyPc = static_cast<std::int32_t>(emit(Op::Move, r, local, 0, 0, line));
        emit(Op::Incr, local, local, 0, k, line);
        result.reg = r;
        return result;
    }
    const int v = allocReg();
    emitGet(v, target);
    if (postfix) {
        const int n = allocReg();
        emit(Op::Incr, n, v, 0, k, line);
        emitSet(target, n);
    } else {
        emit(Op::Incr, v, v, 0, k, line);
        emitSet(target, v);
    }
    setFree(v + 1);
    result.reg = v;
    return result;
}

Expr Compiler::postfix() {
    Expr e = primary();
    for (;;) {
        const int line = m_lex.line();
        const int column = m_lex.column();
        switch (tok()) {
            case Token::Dot: {
                advance();
                if (tok() == Token::Parent) {
                    advance();
                    const int o = anyReg(e);
                    const int floor = e.floor;
                    e = Expr();
                    e.kind = Expr::Kind::Parent;
                    e.reg = o;
                    e.floor = floor;
                    break;
                }
                String* name = nullptr;
                if (tok() == Token::Constructor) {
                    name = intern("constructor");
                    advance();
                } else {
                    name = expectIdentifier();
                }
                const int o = anyReg(e);
                e = slot(o, name, e.floor, 1);
                break;
            }
            case Token::LeftBracket: {
                // On a new line `[` and `(` begin the next statement (or array element).
                if (m_lex.newlineBefore()) return e;
                advance();
                const int o = anyReg(e);
                const int floor = e.floor;
                const Guard guard = beginGuard(o);
                Expr key = expression();
                const int k = anyReg(key);
                expect(Token::RightBracket);
                e = Expr();
                e.kind = Expr::Kind::Slot;
                e.obj = endGuard(guard, o);
                e.key = k;
                e.floor = floor;
                break;
            }
            case Token::LeftParen:
                if (m_lex.newlineBefore()) return e;
                e = call(e, line);
                break;
            case Token::PlusPlus:
            case Token::MinusMinus:
                if (m_lex.newlineBefore()) return e;
                {
                    const bool up = tok() == Token::PlusPlus;
                    advance();
                    return increment(e, up, true, line, column);
                }
            default:
                return e;
        }
    }
}

Expr Compiler::call(Expr callee, int line) {
    const int floor = callee.floor;
    int function = 0;
    int kind = 0;
    if (callee.kind == Expr::Kind::Slot) {
        function = allocReg();
        const int self = allocReg();
        if (callee.slotKind == 1 && callee.keyLiteral) {
            // The method and its this in one step.
            emit(Op::GetMethod, function, callee.obj, callee.key);
        } else {
            emitGet(function, callee);
            emit(Op::Move, self, callee.slotKind == 0 ? 0 : callee.obj, 0);
        }
        kind = callee.slotKind == 1 ? 1 : 0;
    } else {
        function = nextReg(callee);
        const int self = allocReg();
        emit(Op::Move, self, 0, 0);
    }
    advance();  // (
    int count = 1;
    while (tok() != Token::RightParen) {
        Expr arg = expression();
        nextReg(arg);
        ++count;
        if (!accept(Token::Comma)) break;
    }
    expect(Token::RightParen);
    const std::uint32_t at = emit(Op::Call, floor, function, count, kind, line);
    setFree(floor);
    allocReg();
    Expr result;
    result.reg = floor;
    result.floor = floor;
    result.callPc = static_cast<std::int32_t>(at);
    return result;
}

// A number constant just loaded into e's register moves into the literal table instead (its load
// is dropped), for an instruction's literal operand. -0.0 stays: the table would make it 0.0.
bool Compiler::takeNumberLiteral(const Expr& e, std::uint32_t& index) {
    FuncState& fs = *m_fs;
    if (e.kind != Expr::Kind::Reg || e.loadPc < 0) return false;
    const auto at = static_cast<std::uint32_t>(e.loadPc);
    if (at + 1 != pc() || fs.code[at].a != e.reg) return false;
    const Instruction load = fs.code[at];
    Value v;
    if (load.op == Op::LoadInt) {
        v = Value::integer(load.sbx());
    } else if (load.op == Op::LoadFloat && load.bx() != 0x80000000u) {
        v = Value::number(std::bit_cast<float>(load.bx()));
    } else {
        return false;
    }
    if (fs.literals.size() >= kMaxShortLiteral) return false;
    index = literal(v);
    fs.code.resize(at);
    fs.lines.resize(at);
    // The constant's register goes unused: a function does not count it when it was the top.
    if (e.maxBefore >= 0 && fs.maxReg == e.reg + 1) fs.maxReg = e.maxBefore;
    return true;
}

Expr Compiler::constantExpr(const Value& value) {
    Expr e;
    e.floor = m_fs->freeReg;
    e.maxBefore = m_fs->maxReg;
    e.reg = allocReg();
    switch (value.type()) {
        case Type::Integer:
            e.loadPc = static_cast<std::int32_t>(
                emitBx(Op::LoadInt, e.reg, static_cast<std::uint32_t>(value.asInteger())));
            break;
        case Type::Float:
            e.loadPc = static_cast<std::int32_t>(
                emitBx(Op::LoadFloat, e.reg, static_cast<std::uint32_t>(value.bits())));
            break;
        case Type::Bool:
            emit(Op::LoadBool, e.reg, 0, 0, value.asBool() ? 1 : 0);
            break;
        case Type::Null:
            emit(Op::LoadNull, e.reg, 1, 0);
            break;
        default:
            emitBx(Op::LoadLiteral, e.reg, literal(value));
            break;
    }
    return e;
}

Expr Compiler::nameExpr(String* name, int line, int column) {
    (void)line;
    (void)column;
    FuncState* fs = m_fs;
    Expr e;
    e.floor = fs->freeReg;
    const int local = findLocal(fs, name);
    if (local >= 0) {
        e.kind = Expr::Kind::Local;
        e.reg = local;
        return e;
    }
    const int free = findFree(fs, name);
    if (free >= 0) {
        e.kind = Expr::Kind::Free;
        e.reg = free;
        return e;
    }
    if (const Value* constant = m_vm.findConstant(Value(name))) {
        const Value value = *constant;
        if (value.is(Type::Table) && tok() == Token::Dot) {
            advance();
            const int memberLine = m_lex.line();
            const int memberColumn = m_lex.column();
            String* member = expectIdentifier();
            Value found;
            if (!value.as<Table>()->get(Value(member), found)) {
                std::snprintf(m_error->buffer, sizeof(m_error->buffer),
                              "invalid constant [%.60s.%.60s]", name->bytes(), member->bytes());
                fail(m_error->buffer, memberLine, memberColumn);
            }
            return constantExpr(found);
        }
        return constantExpr(value);
    }
    return slot(0, name, e.floor, 0);
}

Expr Compiler::primary() {
    const int line = m_lex.line();
    const int column = m_lex.column();
    Expr e;
    e.floor = m_fs->freeReg;
    switch (tok()) {
        case Token::Integer: {
            const std::int32_t v = m_lex.integer();
            advance();
            return constantExpr(Value::integer(v));
        }
        case Token::Float: {
            const float v = m_lex.real();
            advance();
            return constantExpr(Value::number(v));
        }
        case Token::String: {
            String* s = internText();
            advance();
            return constantExpr(Value(s));
        }
        case Token::True:
        case Token::False: {
            const bool v = tok() == Token::True;
            advance();
            return constantExpr(Value::boolean(v));
        }
        case Token::Null:
            advance();
            return constantExpr(Value());
        case Token::This:
            advance();
            e.reg = 0;
            return e;
        case Token::Identifier: {
            String* name = internText();
            advance();
            return nameExpr(name, line, column);
        }
        case Token::DoubleColon: {
            advance();
            String* name = expectIdentifier();
            const int root = allocReg();
            emit(Op::LoadRoot, root, 0, 0);
            return slot(root, name, e.floor, 2);
        }
        case Token::LeftParen: {
            advance();
            e = expression();
            expect(Token::RightParen);
            discharge(e);
            e.callPc = -1;
            return e;
        }
        case Token::LeftBrace:
            return tableConstructor();
        case Token::LeftBracket:
            return arrayConstructor();
        case Token::Function:
            advance();
            return functionExpr(intern("unknown"));
        case Token::Class:
            advance();
            return classExpr();
        case Token::Delegate: {
            advance();
            const int target = allocReg();
            Expr d = expression();
            const int dr = nextReg(d);
            expect(Token::Colon);
            Expr t = expression();
            const int tr = anyReg(t);
            emit(Op::Delegate, target, dr, tr, 0, line);
            setFree(target + 1);
            e.reg = target;
            return e;
        }
        case Token::Vargc:
            advance();
            e.reg = allocReg();
            emit(Op::VargC, e.reg, 0, 0);
            return e;
        case Token::Vargv: {
            advance();
            expect(Token::LeftBracket);
            Expr index = expression();
            const int r = anyReg(index);
            expect(Token::RightBracket);
            e.kind = Expr::Kind::Vargv;
            e.reg = r;
            return e;
        }
        default:
            fail("expression expected", line, column);
    }
}

Expr Compiler::tableConstructor() {
    advance();  // {
    Expr e;
    e.floor = m_fs->freeReg;
    e.reg = allocReg();
    emit(Op::NewTable, e.reg, 0, 0);
    while (tok() != Token::RightBrace) {
        tableSlot(e.reg, Token::RightBrace);
        accept(Token::Comma);
    }
    advance();
    return e;
}

void Compiler::tableSlot(int table, Token end) {
    const int line = m_lex.line();
    const int key = allocReg();
    if (tok() == Token::Function) {
        advance();
        String* name = expectIdentifier();
        emitBx(Op::LoadLiteral, key, literalString(name));
        Expr f = functionExpr(name);
        emit(Op::NewSlot, table, key, f.reg, 0, line);
    } else if (tok() == Token::LeftBracket) {
        advance();
        Expr k = expression();
        toReg(k, key);
        setFree(key + 1);
        expect(Token::RightBracket);
        expect(Token::Assign);
        Expr v = expression();
        emit(Op::NewSlot, table, key, anyReg(v), 0, line);
    } else if (tok() == Token::Identifier) {
        String* name = internText();
        advance();
        emitBx(Op::LoadLiteral, key, literalString(name));
        expect(Token::Assign);
        Expr v = expression();
        emit(Op::NewSlot, table, key, anyReg(v), 0, line);
    } else {
        failExpected(end == Token::AttributeClose ? Token::AttributeClose : Token::RightBrace);
    }
    setFree(key);
}

Expr Compiler::arrayConstructor() {
    advance();  // [
    Expr e;
    e.floor = m_fs->freeReg;
    e.reg = allocReg();
    const std::uint32_t at = emitBx(Op::NewArray, e.reg, 0);
    std::uint32_t count = 0;
    while (tok() != Token::RightBracket) {
        Expr item = expression();
        emit(Op::ArrayAppend, e.reg, anyReg(item), 0);
        setFree(e.reg + 1);
        ++count;
        accept(Token::Comma);
    }
    advance();
    m_fs->code[at].setBx(count);
    return e;
}

Expr Compiler::attributeTable() {
    advance();  // </
    Expr e;
    e.floor = m_fs->freeReg;
    e.reg = allocReg();
    emit(Op::NewTable, e.reg, 0, 0);
    while (tok() != Token::AttributeClose) {
        tableSlot(e.reg, Token::AttributeClose);
        accept(Token::Comma);
    }
    advance();
    return e;
}

}  // namespace sq::detail
