// Statements: blocks, control flow, loops, switch, try, local declarations and declarations.
#include "compiler_internal.h"

namespace sq::detail {

// Turns statements into instructions while they are parsed, in a single pass without a syntax
// tree. The dispatcher picks a routine by the current token, and that routine recurses back into
// it for nested bodies. Forward jumps are emitted with an open target and patched once the code
// they lead to has been reached; break and continue jumps collect in lists on the innermost target
// until its loop or switch ends. Registers work as a stack: locals and hidden loop state lie below
// activeTop, and temporaries above it are given back after each statement.
void Compiler::statement() {
    enter();
    switch (tok()) {
        case Token::Semicolon:
            advance();
            break;
        case Token::LeftBrace:
            block();
            break;
        case Token::If:
            ifStatement();
            break;
        case Token::While:
            whileStatement();
            break;
        case Token::Do:
            doStatement();
            break;
        case Token::For:
            forStatement();
            break;
        case Token::Foreach:
            foreachStatement();
            break;
        case Token::Switch:
            switchStatement();
            break;
        case Token::Break:
            breakStatement(false);
            break;
        case Token::Continue:
            breakStatement(true);
            break;
        case Token::Return:
            returnStatement();
            break;
        case Token::Yield:
            yieldStatement();
            break;
        case Token::Throw: {
            advance();
            // Taken before the expression is compiled, so a Throw whose operand spans several
            // lines still carries the line of the keyword.
            const int line = m_line;
            Expr e = commaExpr();
            emit(Op::Throw, anyReg(e), 0, 0, 0, line);
            statementEnd();
            break;
        }
        case Token::Try:
            tryStatement();
            break;
        case Token::Local:
            localStatement();
            break;
        case Token::Function:
            functionStatement();
            break;
        case Token::Class:
            classStatement();
            break;
        case Token::Const:
            constStatement();
            break;
        case Token::Enum:
            enumStatement();
            break;
        default: {
            Expr e = commaExpr();
            dropUnusedCopy(e);
            freeExpr(e);
            statementEnd();
            break;
        }
    }
    // Drops whatever temporaries the statement left but keeps the locals it declared, because
    // declaring one raises activeTop. The routines here count on starting with the first free
    // register at activeTop.
    setFree(m_fs->activeTop);
    leave();
}

// A postfix ++/-- on a local whose value is unused: the copy of the old value goes.
void Compiler::dropUnusedCopy(const Expr& e) {
    // After the removal nothing writes e.reg any more, so this may only be called where the result
    // is thrown away: expression statements and the init and increment of a for loop.
    if (e.kind != Expr::Kind::Reg || e.copyPc < 0) return;
    const auto at = static_cast<std::uint32_t>(e.copyPc);
    FuncState& fs = *m_fs;
    // The copy can go only while it and its Incr are the last two instructions. With copyPc 7 and
    // pc() 9, the Move at 7 is overwritten by the Incr from 8 and the code shrinks to 8 entries;
    // lines must shrink in step, as it holds one entry per instruction.
    if (at + 2 != pc() || fs.code[at].op != Op::Move || fs.code[at].a != e.reg) return;
    fs.code[at] = fs.code[at + 1];
    fs.lines[at] = fs.lines[at + 1];
    fs.code.resize(at + 1);
    fs.lines.resize(at + 1);
}

// Only a semicolon is consumed. A closing brace, an else or the end of the text is merely looked
// at, since the caller still needs that token.
void Compiler::statementEnd() {
    if (accept(Token::Semicolon)) return;
    // `if (a) b() else c()` on one line: the else ends the statement before it.
    if (tok() == Token::RightBrace || tok() == Token::End || tok() == Token::Else ||
        m_lex.newlineBefore()) {
        return;
    }
    failHere("end of statement expected (; or lf)");
}

void Compiler::block() {
    advance();  // {
    const int mark = scopeBegin();
    while (tok() != Token::RightBrace) {
        // Checked before each statement so that a missing brace is reported as such, not as a
        // failed expression at the end of the text.
        if (tok() == Token::End) failExpected(Token::RightBrace);
        statement();
    }
    advance();
    scopeEnd(mark);
}

// A statement under if, else, a loop or try: its locals end with it.
void Compiler::subStatement() {
    const int mark = scopeBegin();
    statement();
    scopeEnd(mark);
}

// Records the trap depth at entry, which a break or continue compares with its own depth to learn
// how many traps it has to pop. The returned index belongs to popTarget; targets have to be closed
// in reverse order, as the pop there removes the last one.
int Compiler::pushTarget(bool isLoop) {
    if (!m_fs->targets.push(BreakTarget{isLoop, m_fs->trapDepth, -1, -1})) failOutOfMemory();
    return static_cast<int>(m_fs->targets.size() - 1);
}

void Compiler::popTarget(int index, std::uint32_t breakPc, std::uint32_t continuePc) {
    // Copied because the pop below removes the element while its two list heads are still needed.
    const BreakTarget target = m_fs->targets[static_cast<std::size_t>(index)];
    m_fs->targets.pop();
    patchList(target.breaks, breakPc);
    patchList(target.continues, continuePc);
}

void Compiler::ifStatement() {
    advance();
    expect(Token::LeftParen);
    Expr cond = commaExpr();
    const std::uint32_t jumpFalse = emitJump(Op::JumpIfFalse, anyReg(cond));
    // The condition's register is read by the jump alone, so the branches may reuse it.
    setFree(m_fs->activeTop);
    expect(Token::RightParen);
    subStatement();
    if (tok() == Token::Else) {
        advance();
        // Emitted before the false jump is patched, so that a false condition lands behind this
        // jump, on the first instruction of the else branch.
        const std::uint32_t jumpEnd = emitJump(Op::Jump, 0);
        patchJump(jumpFalse, pc());
        subStatement();
        patchJump(jumpEnd, pc());
    } else {
        patchJump(jumpFalse, pc());
    }
}

// Tests once on entry and again at the bottom. With the condition at 10 and 11, the JumpIfFalse at
// 12 and a body at 13 to 17, the copied condition sits at 18 and 19, a JumpIfTrue at 20 goes back
// to 13, and both the false jump and any break lead to 21.
void Compiler::whileStatement() {
    advance();
    expect(Token::LeftParen);
    const std::uint32_t start = pc();
    Expr cond = commaExpr();
    const std::uint32_t jumpFalse = emitJump(Op::JumpIfFalse, anyReg(cond));
    setFree(m_fs->activeTop);
    expect(Token::RightParen);
    const int target = pushTarget(true);
    subStatement();
    // Taken before the loop end is emitted, so that continue tests the condition again instead of
    // skipping it.
    const std::uint32_t continuePc = pc();
    loopBack(start, jumpFalse);
    patchJump(jumpFalse, pc());
    popTarget(target, pc(), continuePc);
}

// The end of a loop whose condition is the code [condition, jumpFalse) followed by the
// JumpIfFalse at jumpFalse: a copy of the condition and a jump back into the body while it holds
// (one jump per round instead of two); a long condition is jumped to instead.
void Compiler::loopBack(std::uint32_t condition, std::uint32_t jumpFalse) {
    constexpr std::uint32_t kMaxCopiedCondition = 16;
    FuncState& fs = *m_fs;
    // A condition of 16 instructions is still copied, one of 17 is not. In the second case the
    // loop leaves through the original JumpIfFalse, which the caller patches to the code after the
    // loop.
    if (jumpFalse - condition > kMaxCopiedCondition) {
        patchJump(emitJump(Op::Jump, 0), condition);
        return;
    }
    // Jumps inside the condition are relative and stay inside it: the copy keeps them right.
    for (std::uint32_t at = condition; at < jumpFalse; ++at) {
        // Copies: a push may move the vectors.
        const Instruction in = fs.code[at];
        const std::int32_t line = fs.lines[at];
        if (!fs.code.push(in) || !fs.lines.push(line)) failOutOfMemory();
    }
    // The copied instructions write the same registers as the originals, so the register tested by
    // the first jump holds the new result too.
    const std::uint32_t back = emitJump(Op::JumpIfTrue, fs.code[jumpFalse].a);
    // Without this the jump would carry a line from the end of the body rather than that of the
    // condition.
    fs.lines[back] = fs.lines[jumpFalse];
    patchJump(back, jumpFalse + 1);
}

// The condition already stands behind the body, so one JumpIfTrue back to the start is enough and
// nothing is copied. A continue lands on the condition.
void Compiler::doStatement() {
    advance();
    const std::uint32_t start = pc();
    const int target = pushTarget(true);
    subStatement();
    expect(Token::While);
    expect(Token::LeftParen);
    const std::uint32_t condition = pc();
    Expr cond = commaExpr();
    patchJump(emitJump(Op::JumpIfTrue, anyReg(cond)), start);
    setFree(m_fs->activeTop);
    expect(Token::RightParen);
    popTarget(target, pc(), condition);
    statementEnd();
}

void Compiler::forStatement() {
    advance();
    expect(Token::LeftParen);
    // Opened before the init part, so variables declared there live through the condition, body
    // and increment and end with the loop.
    const int mark = scopeBegin();
    if (tok() == Token::Local) {
        advance();
        localDecls();
    } else if (tok() != Token::Semicolon) {
        Expr init = commaExpr();
        dropUnusedCopy(init);
        freeExpr(init);
    }
    setFree(m_fs->activeTop);
    expect(Token::Semicolon);
    const std::uint32_t condition = pc();
    bool hasCondition = false;
    std::uint32_t jumpFalse = 0;
    if (tok() != Token::Semicolon) {
        Expr cond = commaExpr();
        jumpFalse = emitJump(Op::JumpIfFalse, anyReg(cond));
        hasCondition = true;
        setFree(m_fs->activeTop);
    }
    expect(Token::Semicolon);
    // The increment is compiled here and moved after the body.
    const std::uint32_t incrStart = pc();
    if (tok() != Token::RightParen) {
        Expr incr = commaExpr();
        dropUnusedCopy(incr);
        freeExpr(incr);
        setFree(m_fs->activeTop);
    }
    expect(Token::RightParen);
    FuncState& fs = *m_fs;
    Vector<Instruction> incrCode(m_memory);
    Vector<std::int32_t> incrLines(m_memory);
    // Lifts the increment out and cuts it off the code. The body then starts right behind the
    // JumpIfFalse, which is where loopBack sends its jump. Jumps inside the increment survive the
    // move because they are relative and the whole range moves together.
    for (std::uint32_t i = incrStart; i < pc(); ++i) {
        if (!incrCode.push(fs.code[i]) || !incrLines.push(fs.lines[i])) failOutOfMemory();
    }
    fs.code.resize(incrStart);
    fs.lines.resize(incrStart);

    const int target = pushTarget(true);
    subStatement();
    // A continue runs the increment first and then the condition.
    const std::uint32_t continuePc = pc();
    for (std::size_t i = 0; i < incrCode.size(); ++i) {
        if (!fs.code.push(incrCode[i]) || !fs.lines.push(incrLines[i])) failOutOfMemory();
    }
    if (hasCondition) {
        loopBack(condition, jumpFalse);
        patchJump(jumpFalse, pc());
    } else {
        // With no condition nothing was emitted for it, so this position equals the start of the
        // body, and only a break, return or throw leaves the loop.
        patchJump(emitJump(Op::Jump, 0), condition);
    }
    popTarget(target, pc(), continuePc);
    scopeEnd(mark);
}

void Compiler::foreachStatement() {
    advance();
    expect(Token::LeftParen);
    String* first = expectIdentifier();
    String* second = nullptr;
    if (accept(Token::Comma)) second = expectIdentifier();
    expect(Token::In);
    const int mark = scopeBegin();
    const int line = m_line;
    // The loop names are declared after this, so in `foreach (v in v)` the container is the outer
    // v.
    Expr container = commaExpr();
    const int base = nextReg(container);
    FuncState& fs = *m_fs;
    if (!fs.actives.push(ActiveLocal{nullptr, static_cast<std::uint32_t>(base), UINT32_MAX}))
        failOutOfMemory();
    // Keeps the container's register from being handed out as a temporary by the statements of the
    // body.
    fs.activeTop = base + 1;
    reserveHidden();  // iterator state
    reserveHidden();  // step count
    if (second != nullptr) {
        declareLocal(first, allocReg());
        declareLocal(second, allocReg());
    } else {
        // With one name the key's place is still reserved. The instructions are told only the
        // base, so the layout must not vary: container at base, then iterator state, step count,
        // key and value at base + 4.
        reserveHidden();
        declareLocal(first, allocReg());
    }
    expect(Token::RightParen);
    emit(Op::ForeachInit, base, 0, 0, 0, line);
    // The exit target is left at 0 here and patched below, once the jump back to this step has
    // been emitted.
    const std::uint32_t step = emitBx(Op::Foreach, base, 0, line);
    const int target = pushTarget(true);
    subStatement();
    patchJump(emitJump(Op::Jump, 0), step);
    patchJump(step, pc());
    popTarget(target, pc(), step);
    scopeEnd(mark);
}

// Stops in front of the token that ends the case without consuming it. Each body is a scope of its
// own, so a local of one case is unknown in the next.
void Compiler::caseBody() {
    const int mark = scopeBegin();
    while (tok() != Token::Case && tok() != Token::Default && tok() != Token::RightBrace &&
           tok() != Token::End) {
        statement();
    }
    scopeEnd(mark);
}

void Compiler::switchStatement() {
    advance();
    expect(Token::LeftParen);
    const int mark = scopeBegin();
    Expr subject = commaExpr();
    const int s = nextReg(subject);
    FuncState& fs = *m_fs;
    if (!fs.actives.push(ActiveLocal{nullptr, static_cast<std::uint32_t>(s), UINT32_MAX}))
        failOutOfMemory();
    fs.activeTop = s + 1;
    expect(Token::RightParen);
    expect(Token::LeftBrace);
    const int target = pushTarget(false);
    // Wider than a pc, so that -1 can mean no pending jump. Each case leaves two behind: the
    // failed test, which goes to the next test, and the end of its body, which goes to the next
    // body.
    std::int64_t nextTest = -1;
    std::int64_t fallThrough = -1;
    while (tok() == Token::Case) {
        const int line = m_lex.line();
        advance();
        if (nextTest >= 0) patchJump(static_cast<std::uint32_t>(nextTest), pc());
        Expr value = expression();
        const int v = anyReg(value);
        // The case value's register may become t, as nothing after the Eq reads that value.
        setFree(fs.activeTop);
        const int t = allocReg();
        emit(Op::Eq, t, s, v, 0, line);
        nextTest = emitJump(Op::JumpIfFalse, t);
        setFree(fs.activeTop);
        expect(Token::Colon);
        // Patched behind the test: a body without a break runs on into the next body and does not
        // compare again.
        if (fallThrough >= 0) patchJump(static_cast<std::uint32_t>(fallThrough), pc());
        caseBody();
        fallThrough = emitJump(Op::Jump, 0);
    }
    if (tok() == Token::Default) {
        advance();
        expect(Token::Colon);
        if (nextTest >= 0) patchJump(static_cast<std::uint32_t>(nextTest), pc());
        if (fallThrough >= 0) patchJump(static_cast<std::uint32_t>(fallThrough), pc());
        // Both jumps now lead to the default body; clearing them stops the code below from
        // redirecting them to the end.
        nextTest = fallThrough = -1;
        caseBody();
    }
    if (tok() != Token::RightBrace) failExpected(Token::RightBrace);
    advance();
    const std::uint32_t end = pc();
    if (nextTest >= 0) patchJump(static_cast<std::uint32_t>(nextTest), end);
    if (fallThrough >= 0) patchJump(static_cast<std::uint32_t>(fallThrough), end);
    popTarget(target, end, end);
    scopeEnd(mark);
}

void Compiler::breakStatement(bool isContinue) {
    const int line = m_lex.line();
    const int column = m_lex.column();
    advance();
    FuncState& fs = *m_fs;
    std::size_t i = fs.targets.size();
    while (i > 0 && isContinue && !fs.targets[i - 1].isLoop) --i;
    // The targets belong to the function being compiled, so a loop around a function does not
    // count for a break inside it. For continue the search above has also skipped every switch.
    if (i == 0) {
        fail(isContinue ? "'continue' has to be in a loop block"
                        : "'break' has to be in a loop block",
             line, column);
    }
    BreakTarget& target = fs.targets[i - 1];
    // Pops just the traps opened inside the target. A break two try bodies deep in a loop outside
    // any try pops 2; if the try surrounds the loop instead, the depths are equal and nothing is
    // popped.
    if (fs.trapDepth > target.trapDepth) emit(Op::PopTrap, 0, fs.trapDepth - target.trapDepth, 0);
    const std::uint32_t jump = emitJump(Op::Jump, 0);
    BreakTarget& again = fs.targets[i - 1];
    if (isContinue) {
        again.continues = addJump(again.continues, jump);
    } else {
        again.breaks = addJump(again.breaks, jump);
    }
    statementEnd();
}

void Compiler::returnStatement() {
    const int line = m_lex.line();
    advance();
    // A line break ends a bare return, so an expression on the next line is a separate statement
    // and not the returned value.
    if (tok() == Token::Semicolon || tok() == Token::RightBrace || tok() == Token::End ||
        m_lex.newlineBefore()) {
        emit(Op::Return, 0, 0, 0, 0, line);
    } else {
        Expr e = commaExpr();
        // A call becomes a tail call only if it is the last instruction emitted, meaning its
        // result is returned untouched. Inside a try body it stays a plain call, since the trap
        // has to remain open while the callee runs.
        if (e.kind == Expr::Kind::Reg && e.callPc >= 0 &&
            static_cast<std::uint32_t>(e.callPc) + 1 == pc() && m_fs->trapDepth == 0) {
            m_fs->code[static_cast<std::uint32_t>(e.callPc)].op = Op::TailCall;
        } else {
            emit(Op::Return, anyReg(e), 0, 0, 1, line);
        }
    }
    statementEnd();
}

void Compiler::yieldStatement() {
    const int line = m_lex.line();
    advance();
    // One yield anywhere in the body marks the whole function as a generator.
    m_fs->generator = true;
    if (tok() == Token::Semicolon || tok() == Token::RightBrace || tok() == Token::End ||
        m_lex.newlineBefore()) {
        emit(Op::Yield, 0, 0, 0, 0, line);
    } else {
        Expr e = commaExpr();
        emit(Op::Yield, anyReg(e), 0, 0, 1, line);
    }
    statementEnd();
}

void Compiler::tryStatement() {
    advance();
    FuncState& fs = *m_fs;
    // The catch variable must end up in the register named in PushTrap. It does, because the try
    // body gives back all its registers and the allocReg below then yields this same one.
    const int caught = fs.activeTop;
    const std::uint32_t trap = emitBx(Op::PushTrap, caught, 0);
    ++fs.trapDepth;
    subStatement();
    // Lowered before the catch part, so a break or return there does not count this trap.
    --fs.trapDepth;
    emit(Op::PopTrap, 0, 1, 0);
    const std::uint32_t jumpEnd = emitJump(Op::Jump, 0);
    patchJump(trap, pc());
    expect(Token::Catch);
    expect(Token::LeftParen);
    String* name = expectIdentifier();
    expect(Token::RightParen);
    const int mark = scopeBegin();
    declareLocal(name, allocReg());
    subStatement();
    scopeEnd(mark);
    patchJump(jumpEnd, pc());
}

void Compiler::localDecls() {
    do {
        String* name = expectIdentifier();
        int reg = 0;
        if (accept(Token::Assign)) {
            Expr value = expression();
            // The name is declared only after its initializer is compiled, so `local a = a` reads
            // an outer a.
            reg = nextReg(value);
        } else {
            reg = allocReg();
            // Registers are reused, so without this the new local could start with an old
            // temporary.
            emit(Op::LoadNull, reg, 1, 0);
        }
        declareLocal(name, reg);
    } while (accept(Token::Comma));
}

void Compiler::localStatement() {
    advance();
    if (accept(Token::Function)) {
        // `local function name(params) body`: the local is declared once the closure is made;
        // like a function statement it needs no statement end after its body.
        String* name = expectIdentifier();
        Expr f = functionExpr(name, true);
        declareLocal(name, nextReg(f));
        return;
    }
    localDecls();
    statementEnd();
}

}  // namespace sq::detail
