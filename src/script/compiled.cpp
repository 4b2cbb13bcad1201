// Compiled-script files: writing prototypes out, reading them back and verifying every index
// before a closure of them can run.
#include "compiled.h"

#include <cstdint>
#include <cstring>

#include "array.h"
#include "closure.h"
#include "compiler.h"
#include "function_proto.h"
#include "memory.h"
#include "opcodes.h"
#include "string_table.h"
#include "table.h"
#include "vm.h"

namespace sq {

namespace {

constexpr unsigned char kCompiledMagic[6] = {0xFA, 0xFA, 'V', 'N', 'S', 'C'};
// Six magic bytes, two of version and two reserved. The reader starts its cursor behind them, so
// the constant must follow what writeCompiledScript emits before the table count.
constexpr std::size_t kCompiledHeaderSize = 10;

// Value tags in the file.
enum CompiledTag : std::uint8_t {
    // These numbers are stored in files, so changing one changes the meaning of scripts already
    // written.
    kTagNull = 0,
    kTagInteger = 1,
    kTagFloat = 2,
    kTagBool = 3,
    kTagString = 4,
    kTagTable = 5,  // an index into the file's table list (literals only)
};

// Prototype flags.
constexpr std::uint8_t kFlagVarargs = 1;
constexpr std::uint8_t kFlagGenerator = 2;
// The reader refuses a flag byte with any bit beyond these three, so a new flag has to be added to
// its mask too.
constexpr std::uint8_t kFlagDebugInfo = 4;

// The fewest bytes each item can take, so that a count is checked against the bytes left
// before anything is allocated for it.
constexpr std::uint64_t kMinInstruction = 8;
constexpr std::uint64_t kMinLiteral = 1;
// Two empty strings (a length of 4 bytes each), three counts, the flag byte and six sizes: 45
// bytes.
constexpr std::uint64_t kMinProto = 4 + 4 + 12 + 1 + 24;
constexpr std::uint64_t kMinLocal = 4 + 12;
constexpr std::uint64_t kMinLine = 8;
// An empty name, the source byte and the index.
constexpr std::uint64_t kMinFreeVar = 4 + 1 + 4;
constexpr std::uint64_t kMinTable = 4;
// A key and a value each take at least their tag byte.
constexpr std::uint64_t kMinTableEntry = 2;

// ---- Writing --------------------------------------------------------------------------------

class CompiledOut {
public:
    // Output collects in a fixed buffer and reaches the sink in pieces of at most 512 bytes. The
    // last piece stays in the buffer until flush is called.
    CompiledOut(ByteSink sink, void* user) : m_sink(sink), m_user(user) {}

    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        // Once the sink has refused a piece the loop stops and later writes are dropped, so the
        // caller can check ok once at the end. With 500 bytes buffered and 100 to add, 12 are
        // copied, the full 512 are flushed and the other 88 start the next piece.
        while (size > 0 && m_ok) {
            if (m_used == sizeof m_buffer) flush();
            std::size_t n = sizeof m_buffer - m_used;
            if (n > size) n = size;
            std::memcpy(m_buffer + m_used, p, n);
            m_used += n;
            p += n;
            size -= n;
        }
    }
    void u8(std::uint8_t v) { bytes(&v, 1); }
    void u16(std::uint16_t v) {
        // The low byte goes first whatever the host's byte order: 0x1234 is written as 34 12.
        const unsigned char b[2] = {static_cast<unsigned char>(v),
                                    static_cast<unsigned char>(v >> 8)};
        bytes(b, 2);
    }
    void u32(std::uint32_t v) {
        const unsigned char b[4] = {
            static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        bytes(b, 4);
    }
    void string(const String* s) {
        // The length stands in front and no terminator follows, so a string may contain zero
        // bytes.
        u32(s->length());
        bytes(s->bytes(), s->length());
    }
    void flush() {
        if (m_ok && m_used > 0) m_ok = m_sink(m_user, m_buffer, m_used);
        m_used = 0;
    }
    bool ok() const { return m_ok; }

private:
    ByteSink m_sink;
    void* m_user;
    bool m_ok = true;
    std::size_t m_used = 0;
    unsigned char m_buffer[512];
};

bool compiledScalar(const Value& v) {
    return v.is(Type::Null) || v.is(Type::Integer) || v.is(Type::Float) || v.is(Type::Bool) ||
           v.is(Type::String);
}

void compiledWriteScalar(CompiledOut& out, const Value& v) {
    switch (v.type()) {
        case Type::Integer:
            out.u8(kTagInteger);
            // Negative numbers travel as two's complement, -1 as FF FF FF FF, and the reader casts
            // them back.
            out.u32(static_cast<std::uint32_t>(v.asInteger()));
            break;
        case Type::Float:
            out.u8(kTagFloat);
            // The raw bits are stored rather than a decimal form, so the value returns exactly.
            out.u32(static_cast<std::uint32_t>(v.bits()));
            break;
        case Type::Bool:
            out.u8(kTagBool);
            out.u8(v.asBool() ? 1 : 0);
            break;
        case Type::String:
            out.u8(kTagString);
            out.string(v.as<String>());
            break;
        default:
            // Anything that is not a scalar would also end up here as null, so callers filter with
            // compiledScalar first.
            out.u8(kTagNull);
            break;
    }
}

// Gathers the literal tables of proto and its nested prototypes, once each; false when a
// literal or a table entry cannot be written (or memory fails: *oom).
bool compiledCollectTables(const FunctionProto& proto, Vector<Table*>& tables, int depth,
                           bool& oom) {
    // The reader applies the same limit, so a script nested too deeply is refused at writing
    // instead of at loading.
    if (depth > kMaxNesting) return false;
    for (std::uint32_t i = 0; i < proto.literalCount(); ++i) {
        const Value& v = proto.literals()[i];
        if (compiledScalar(v)) continue;
        if (!v.is(Type::Table)) return false;
        Table* t = v.as<Table>();
        bool seen = false;
        // Tables are compared by identity: two literals that share a table get the same index, and
        // share one table again after loading. The search is linear over the tables gathered so
        // far.
        for (std::size_t j = 0; j < tables.size() && !seen; ++j) seen = tables[j] == t;
        if (seen) continue;
        // The file has no place for a delegate, so such a table is refused instead of losing it.
        if (t->delegate() != nullptr) return false;
        Value key, value;
        // next returns the position to pass to the following call, and a negative number at the
        // end.
        for (std::int32_t at = t->next(0, key, value); at >= 0; at = t->next(at, key, value)) {
            if (!compiledScalar(key) || !compiledScalar(value)) return false;
        }
        // The list takes no references. The prototypes' literals keep the tables alive, so it must
        // not outlive them.
        if (!tables.push(t)) {
            oom = true;
            return false;
        }
    }
    for (std::uint32_t i = 0; i < proto.functionCount(); ++i) {
        if (!compiledCollectTables(*proto.functions()[i], tables, depth + 1, oom)) return false;
    }
    return true;
}

void compiledWriteProto(CompiledOut& out, const FunctionProto& proto,
                        const Vector<Table*>& tables) {
    // compiledReadProto reads these fields in exactly this order, so a change here needs the same
    // change there. The six sizes come before any array, which lets the reader check them together
    // and allocate once.
    out.string(proto.name.as<String>());
    out.string(proto.sourceName.as<String>());
    out.u32(proto.paramCount);
    out.u32(proto.defaultCount);
    out.u32(proto.registerCount);
    out.u8(static_cast<std::uint8_t>((proto.varargs ? kFlagVarargs : 0) |
                                     (proto.generator ? kFlagGenerator : 0) |
                                     (proto.debugInfo ? kFlagDebugInfo : 0)));
    out.u32(proto.codeSize());
    out.u32(proto.literalCount());
    out.u32(proto.functionCount());
    out.u32(proto.localCount());
    out.u32(proto.lineCount());
    out.u32(proto.freeVarCount());
    for (std::uint32_t i = 0; i < proto.codeSize(); ++i) {
        const Instruction& in = proto.code()[i];
        out.u8(static_cast<std::uint8_t>(in.op));
        out.u8(in.k);
        out.u16(in.a);
        out.u16(in.b);
        out.u16(in.c);
    }
    for (std::uint32_t i = 0; i < proto.literalCount(); ++i) {
        const Value& v = proto.literals()[i];
        if (v.is(Type::Table)) {
            // The loop has no bound of its own: it ends because compiledCollectTables has already
            // put every literal table of every nested prototype in the list.
            std::uint32_t index = 0;
            while (tables[index] != v.as<Table>()) ++index;
            out.u8(kTagTable);
            out.u32(index);
        } else {
            compiledWriteScalar(out, v);
        }
    }
    // Nested prototypes are written whole at this point, between the literals and the locals of
    // their parent.
    for (std::uint32_t i = 0; i < proto.functionCount(); ++i) {
        compiledWriteProto(out, *proto.functions()[i], tables);
    }
    for (std::uint32_t i = 0; i < proto.localCount(); ++i) {
        const LocalVarInfo& local = proto.locals()[i];
        out.string(local.name.as<String>());
        out.u32(local.reg);
        out.u32(local.startPc);
        out.u32(local.endPc);
    }
    for (std::uint32_t i = 0; i < proto.lineCount(); ++i) {
        out.u32(proto.lines()[i].pc);
        out.u32(static_cast<std::uint32_t>(proto.lines()[i].line));
    }
    for (std::uint32_t i = 0; i < proto.freeVarCount(); ++i) {
        const FreeVarInfo& fv = proto.freeVars()[i];
        out.string(fv.name.as<String>());
        out.u8(static_cast<std::uint8_t>(fv.source));
        out.u32(fv.index);
    }
}

// Names must be strings for the writer's layout; the compiler always makes them so.
bool compiledNamesWritable(const FunctionProto& proto, int depth) {
    if (depth > kMaxNesting) return false;
    if (!proto.name.is(Type::String) || !proto.sourceName.is(Type::String)) return false;
    for (std::uint32_t i = 0; i < proto.localCount(); ++i) {
        if (!proto.locals()[i].name.is(Type::String)) return false;
    }
    for (std::uint32_t i = 0; i < proto.freeVarCount(); ++i) {
        if (!proto.freeVars()[i].name.is(Type::String)) return false;
    }
    for (std::uint32_t i = 0; i < proto.functionCount(); ++i) {
        // The null check matters for the later steps too: collecting tables and writing follow
        // these pointers without testing them.
        if (proto.functions()[i] == nullptr ||
            !compiledNamesWritable(*proto.functions()[i], depth + 1))
            return false;
    }
    return true;
}

// ---- Reading ----------------------------------------------------------------------------------

struct CompiledIn {
    VM& vm;
    const unsigned char* p;
    std::size_t left;
    // Once cleared it stays cleared: each later read returns zero or null and moves nothing.
    // Callers can therefore read several fields and test it once, before a value is relied on.
    bool ok = true;
    // Tells a failed allocation from a malformed file, so that the right message is given.
    bool oom = false;
    // Holds a reference to each table until reading ends; literals that use a table take their
    // own.
    ValueVector tables;

    CompiledIn(VM& v, const unsigned char* bytes, std::size_t length)
        : vm(v), p(bytes), left(length), tables(v.memory()) {}

    bool take(std::size_t n) {
        // The size is compared with the bytes left instead of being added to the pointer, so a
        // huge length cannot wrap around.
        if (!ok || left < n) {
            ok = false;
            return false;
        }
        return true;
    }
    std::uint8_t u8() {
        if (!take(1)) return 0;
        const std::uint8_t v = p[0];
        ++p;
        --left;
        return v;
    }
    std::uint16_t u16() {
        if (!take(2)) return 0;
        const auto v = static_cast<std::uint16_t>(p[0] | p[1] << 8);
        p += 2;
        left -= 2;
        return v;
    }
    std::uint32_t u32() {
        if (!take(4)) return 0;
        // Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24
        // would not fit an int.
        const std::uint32_t v =
            static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        p += 4;
        left -= 4;
        return v;
    }
    // Whether count items of at least minSize bytes each can still follow.
    bool fits(std::uint64_t count, std::uint64_t minSize) {
        // The product is formed in 64 bits, where a 32-bit count times these small sizes cannot
        // overflow. A count of 1000 table entries needs 2000 bytes, so it fails with 1500 left.
        if (ok && count * minSize > left) ok = false;
        return ok;
    }
    Value string() {
        const std::uint32_t length = u32();
        // Checked before the string is made, so a false length costs no allocation. If reading the
        // length itself failed, it is 0 and take still answers false.
        if (!take(length)) return Value();
        Value s = vm.makeString(reinterpret_cast<const char*>(p), length);
        if (s.isNull()) {
            oom = true;
            ok = false;
            return s;
        }
        p += length;
        left -= length;
        return s;
    }
    // A value of the file; table references only where allowTables is set.
    Value value(bool allowTables) {
        switch (u8()) {
            case kTagNull:
                return Value();
            case kTagInteger:
                return Value::integer(static_cast<std::int32_t>(u32()));
            case kTagFloat: {
                const std::uint32_t bits = u32();
                float f;
                std::memcpy(&f, &bits, sizeof f);
                return Value::number(f);
            }
            case kTagBool: {
                const std::uint8_t b = u8();
                // A value is returned even when the byte is bad, so callers must test ok and not
                // the result.
                if (b > 1) ok = false;
                return Value::boolean(b != 0);
            }
            case kTagString:
                return string();
            case kTagTable: {
                const std::uint32_t index = u32();
                // Entries of a table are read with allowTables false, so the tables of a file
                // cannot refer to each other. A literal may use any of them, since all are read
                // before the first prototype.
                if (!allowTables || index >= tables.size()) {
                    ok = false;
                    return Value();
                }
                return tables[index];
            }
            default:
                ok = false;
                return Value();
        }
    }
};

bool compiledReadTables(CompiledIn& in) {
    const std::uint32_t count = in.u32();
    // Each table takes at least four bytes, so the reservation below is bounded by the length of
    // the file.
    if (!in.fits(count, kMinTable)) return false;
    if (!in.tables.reserve(count)) {
        in.oom = true;
        return false;
    }
    for (std::uint32_t i = 0; i < count && in.ok; ++i) {
        const std::uint32_t entries = in.u32();
        if (!in.fits(entries, kMinTableEntry)) return false;
        Table* t = Table::create(in.vm);
        if (t == nullptr) {
            in.oom = true;
            return false;
        }
        // Owns the table while it is filled, so every early return frees it.
        const Value held(t);
        for (std::uint32_t e = 0; e < entries && in.ok; ++e) {
            const Value key = in.value(false);
            const Value value = in.value(false);
            if (!in.ok) return false;
            if (key.isNull()) return in.ok = false;
            if (!t->newSlot(key, value)) {
                in.oom = true;
                return in.ok = false;
            }
        }
        if (!in.tables.push(held)) {
            in.oom = true;
            return in.ok = false;
        }
    }
    // The loop also stops when ok is cleared, for instance by a cut-off entry count, so the flag
    // is the result and not simply true.
    return in.ok;
}

// ---- Verifying --------------------------------------------------------------------------------

// Every operand checked against the prototype; jumps land on an instruction of the function,
// and the last instruction cannot fall off the end.
bool compiledVerifyCode(const FunctionProto& proto) {
    const std::uint32_t n = proto.codeSize();
    // Register sums are formed in 64 bits, so a large operand cannot wrap back into range.
    const std::uint64_t regs = proto.registerCount;
    // An empty function has no last instruction to look at below.
    if (n == 0) return false;
    auto reg = [&](std::uint64_t r) { return r < regs; };
    // With 5 registers, first 2 and count 3 pass (2 + 3 = 5), while first 3 and count 3 do not.
    auto span = [&](std::uint64_t first, std::uint64_t count) { return first + count <= regs; };
    for (std::uint32_t pc = 0; pc < n; ++pc) {
        const Instruction& in = proto.code()[pc];
        // Jumps count from the following instruction: at pc 4 an offset of -5 leads to 0, and -6
        // is refused. An offset of 0 on the last instruction gives n, which is outside too.
        const std::int64_t target = static_cast<std::int64_t>(pc) + 1 + in.sbx();
        const bool targetOk = target >= 0 && target < static_cast<std::int64_t>(n);
        bool good = true;
        switch (in.op) {
            case Op::LoadLiteral:
                good = reg(in.a) && in.bx() < proto.literalCount();
                break;
            case Op::LoadInt:
            case Op::LoadFloat:
            case Op::LoadBool:
            case Op::LoadRoot:
            case Op::LoadSelf:
            case Op::VargC:
            case Op::NewTable:
            case Op::Return:
            case Op::Yield:
            case Op::Throw:
                good = reg(in.a);
                break;
            case Op::LoadNull:
                good = span(in.a, in.b);
                break;
            case Op::Move:
            case Op::Neg:
            case Op::BitNot:
            case Op::Not:
            case Op::TypeOf:
            case Op::Clone:
            case Op::Resume:
            case Op::Incr:
            case Op::GetParent:
            case Op::GetVargv:
            case Op::ArrayAppend:
                good = reg(in.a) && reg(in.b);
                break;
            case Op::GetFree:
                good = reg(in.a) && in.b < proto.freeVarCount();
                break;
            case Op::GetK:
            case Op::AddK:
            case Op::SubK:
            case Op::MulK:
            case Op::DivK:
            case Op::ModK:
            case Op::EqK:
            case Op::NeK:
            case Op::LtK:
            case Op::LeK:
            case Op::GtK:
            case Op::GeK:
                good = reg(in.a) && reg(in.b) && in.c < proto.literalCount();
                break;
            case Op::SetK:
                good = reg(in.a) && in.b < proto.literalCount() && reg(in.c);
                break;
            case Op::GetMethod:
                // The instruction uses register a and the one after it, so a must not be the last
                // register.
                good = span(in.a, 2) && reg(in.b) && in.c < proto.literalCount();
                break;
            case Op::NewMember:
                // Bit 2 of k brings in the register after b, which is checked only when the bit is
                // set.
                good = reg(in.a) && reg(in.b) && reg(in.c) && ((in.k & 2) == 0 || reg(in.b + 1u));
                break;
            case Op::Get:
            case Op::Set:
            case Op::NewSlot:
            case Op::Delete:
            case Op::Add:
            case Op::Sub:
            case Op::Mul:
            case Op::Div:
            case Op::Mod:
            case Op::BitAnd:
            case Op::BitOr:
            case Op::BitXor:
            case Op::Shl:
            case Op::Shr:
            case Op::UShr:
            case Op::Eq:
            case Op::Ne:
            case Op::Lt:
            case Op::Le:
            case Op::Gt:
            case Op::Ge:
            case Op::In:
            case Op::InstanceOf:
            case Op::Delegate:
                good = reg(in.a) && reg(in.b) && reg(in.c);
                break;
            case Op::NewArray:
                // Each element needs an instruction of its own: no larger reservation.
                good = reg(in.a) && in.bx() <= n;
                break;
            case Op::NewClass:
                // The low two bits of k say whether b and c are in use; an operand whose bit is
                // clear is not checked.
                good =
                    reg(in.a) && ((in.k & 1) == 0 || reg(in.b)) && ((in.k & 2) == 0 || reg(in.c));
                break;
            case Op::Closure:
                // The function index is tested first because the next part follows it. Default
                // values are taken from the registers after a: with a = 3 and two defaults,
                // registers 4 and 5 must exist.
                good = reg(in.a) && in.bx() < proto.functionCount() &&
                       span(in.a + 1u, proto.functions()[in.bx()]->defaultCount);
                break;
            case Op::Call:
            case Op::TailCall:
                // At least one argument register is required, and c + 1 registers starting at b
                // must exist: b = 2 and c = 1 need 2 and 3.
                good = reg(in.a) && in.c >= 1 && span(in.b, in.c + 1u);
                break;
            case Op::Jump:
                good = targetOk;
                break;
            case Op::JumpIfTrue:
            case Op::JumpIfFalse:
            case Op::PushTrap:
                good = reg(in.a) && targetOk;
                break;
            case Op::ForeachInit:
                good = span(in.a, 3);
                break;
            case Op::Foreach:
                good = span(in.a, 5) && targetOk;
                break;
            case Op::PopTrap:
                break;
            default:
                // An operation without a case above is refused, so a new one cannot be loaded
                // until its operands are checked here.
                good = false;
                break;
        }
        if (!good) return false;
    }
    // A conditional jump or a yield could continue past the end, so neither may come last. A plain
    // jump may, since its target was checked above.
    const Op last = proto.code()[n - 1].op;
    return last == Op::Return || last == Op::Jump || last == Op::TailCall || last == Op::Throw;
}

bool compiledVerifyProto(const FunctionProto& proto, bool main) {
    const std::uint32_t n = proto.codeSize();
    // One register is needed beyond the parameters, so two parameters require at least three. The
    // sum is widened first, or the largest 32-bit count would wrap to 0 and pass.
    if (proto.registerCount > static_cast<std::uint32_t>(kMaxRegisters) ||
        static_cast<std::uint64_t>(proto.paramCount) + 1 > proto.registerCount ||
        proto.defaultCount > proto.paramCount)
        return false;
    // The main function is wrapped in a closure directly, with no enclosing function to supply
    // captured or default values.
    if (main && (proto.freeVarCount() != 0 || proto.defaultCount != 0)) return false;
    if (!compiledVerifyCode(proto)) return false;
    for (std::uint32_t i = 0; i < proto.localCount(); ++i) {
        const LocalVarInfo& local = proto.locals()[i];
        // endPc may equal the code size, for a variable that lives to the end of the function.
        if (local.reg >= proto.registerCount || local.startPc > local.endPc || local.endPc > n)
            return false;
    }
    // Line runs start at pc 0 and climb strictly inside the code.
    if (proto.lineCount() == 0 || proto.lines()[0].pc != 0) return false;
    // Runs starting at 0, 3 and 7 pass in a code of 8 instructions; 0, 3, 3 fails because the
    // start must rise.
    for (std::uint32_t i = 1; i < proto.lineCount(); ++i) {
        const std::uint32_t pc = proto.lines()[i].pc;
        if (pc <= proto.lines()[i - 1].pc || pc >= n) return false;
    }
    // A nested prototype takes its free variables from this one.
    for (std::uint32_t f = 0; f < proto.functionCount(); ++f) {
        // The nested prototype was verified when it was read. Its captures are checked here
        // because their limits, the register and free variable counts, belong to this one.
        const FunctionProto& inner = *proto.functions()[f];
        for (std::uint32_t i = 0; i < inner.freeVarCount(); ++i) {
            const FreeVarInfo& fv = inner.freeVars()[i];
            if (fv.source == FreeVarSource::Local && fv.index >= proto.registerCount) return false;
            if (fv.source == FreeVarSource::Free && fv.index >= proto.freeVarCount()) return false;
        }
    }
    return true;
}

// Reads one prototype (and those nested in it) into *out, verified; false leaves *out null.
bool compiledReadProto(CompiledIn& in, int depth, bool main, Value& out) {
    // The depth comes from the file's own nesting, so this is what bounds the recursion.
    if (depth > kMaxNesting) return in.ok = false;
    FunctionProto* proto = FunctionProto::create(in.vm);
    if (proto == nullptr) {
        in.oom = true;
        return in.ok = false;
    }
    // Owns the prototype from here on, so every return before the end frees it with whatever was
    // filled in.
    Value held(proto);
    proto->name = in.string();
    proto->sourceName = in.string();
    proto->paramCount = in.u32();
    proto->defaultCount = in.u32();
    proto->registerCount = in.u32();
    const std::uint8_t flags = in.u8();
    if ((flags & ~(kFlagVarargs | kFlagGenerator | kFlagDebugInfo)) != 0) in.ok = false;
    proto->varargs = (flags & kFlagVarargs) != 0;
    proto->generator = (flags & kFlagGenerator) != 0;
    proto->debugInfo = (flags & kFlagDebugInfo) != 0;
    const std::uint32_t codeSize = in.u32();
    const std::uint32_t literalCount = in.u32();
    const std::uint32_t functionCount = in.u32();
    const std::uint32_t localCount = in.u32();
    const std::uint32_t lineCount = in.u32();
    const std::uint32_t freeVarCount = in.u32();
    // Reads that failed gave zeros, so the sizes mean nothing unless ok still holds.
    if (!in.ok) return false;
    // The minimum sizes are 64-bit, which makes every product and the sum 64-bit as well. Ten
    // instructions and two literals need at least 82 bytes. The arrays are added together because
    // each needs bytes of its own.
    const std::uint64_t least = codeSize * kMinInstruction + literalCount * kMinLiteral +
                                functionCount * kMinProto + localCount * kMinLocal +
                                lineCount * kMinLine + freeVarCount * kMinFreeVar;
    if (!in.fits(least, 1)) return false;
    if (!proto->allocate(codeSize, literalCount, functionCount, localCount, lineCount,
                         freeVarCount)) {
        in.oom = true;
        return in.ok = false;
    }
    Instruction* code = proto->mutableCode();
    for (std::uint32_t i = 0; i < codeSize && in.ok; ++i) {
        const std::uint8_t op = in.u8();
        // Checked before the cast, so code holds no operation number outside the enumeration when
        // compiledVerifyCode switches on it.
        if (op >= static_cast<std::uint8_t>(Op::Count)) return in.ok = false;
        code[i].op = static_cast<Op>(op);
        code[i].k = in.u8();
        code[i].a = in.u16();
        code[i].b = in.u16();
        code[i].c = in.u16();
    }
    for (std::uint32_t i = 0; i < literalCount && in.ok; ++i) {
        proto->mutableLiterals()[i] = in.value(true);
    }
    for (std::uint32_t i = 0; i < functionCount && in.ok; ++i) {
        Value inner;
        if (!compiledReadProto(in, depth + 1, false, inner)) return false;
        FunctionProto* f = inner.as<FunctionProto>();
        // The array keeps a plain pointer that owns one reference, while inner gives up its own at
        // the end of this pass.
        f->incRef();
        proto->mutableFunctions()[i] = f;
    }
    for (std::uint32_t i = 0; i < localCount && in.ok; ++i) {
        LocalVarInfo& local = proto->mutableLocals()[i];
        local.name = in.string();
        local.reg = in.u32();
        local.startPc = in.u32();
        local.endPc = in.u32();
    }
    for (std::uint32_t i = 0; i < lineCount && in.ok; ++i) {
        proto->mutableLines()[i].pc = in.u32();
        proto->mutableLines()[i].line = static_cast<std::int32_t>(in.u32());
    }
    for (std::uint32_t i = 0; i < freeVarCount && in.ok; ++i) {
        FreeVarInfo& fv = proto->mutableFreeVars()[i];
        fv.name = in.string();
        const std::uint8_t source = in.u8();
        // The test takes Named as the highest source number; a source added after it would be
        // refused until this line changes.
        if (source > static_cast<std::uint8_t>(FreeVarSource::Named)) return in.ok = false;
        fv.source = static_cast<FreeVarSource>(source);
        fv.index = in.u32();
    }
    if (!in.ok) return false;
    // Verification waits until everything is read: it needs the literal and free variable counts
    // as well as the nested prototypes, whose default counts the Closure operation is checked
    // against.
    if (!compiledVerifyProto(*proto, main)) return in.ok = false;
    out = std::move(held);
    return true;
}

void compiledSetMessage(const char** message, const char* text) {
    if (message != nullptr) *message = text;
}

}  // namespace

bool isCompiledScript(const unsigned char* bytes, std::size_t length) {
    // Two bytes are enough to tell a compiled script from source text here. The rest of the magic
    // and the version are left to readCompiledScript.
    return bytes != nullptr && length >= 2 && bytes[0] == 0xFA && bytes[1] == 0xFA;
}

bool writeCompiledScript(VM& vm, const Value& closure, ByteSink sink, void* user,
                         const char** message) {
    // Set at the start so that each plain return false below already carries this message; the
    // other outcomes replace it.
    compiledSetMessage(message, "cannot write this function");
    if (!closure.is(Type::Closure) || sink == nullptr) return false;
    const Closure* c = closure.as<Closure>();
    const FunctionProto* proto = c->proto();
    // The file stores the function and not the closure's values, so a bound environment, captured
    // variables or defaults would be lost.
    if (proto == nullptr || c->bound() || proto->freeVarCount() != 0 || proto->defaultCount != 0)
        return false;
    // This runs first because compiledCollectTables follows the nested pointers it has checked.
    if (!compiledNamesWritable(*proto, 0)) return false;
    Vector<Table*> tables(vm.memory());
    bool oom = false;
    if (!compiledCollectTables(*proto, tables, 0, oom)) {
        if (oom) compiledSetMessage(message, "out of memory");
        return false;
    }
    // Nothing reaches the sink before this point, so a refused function produces no output. A sink
    // that fails later may have received part of the file.
    CompiledOut out(sink, user);
    out.bytes(kCompiledMagic, sizeof kCompiledMagic);
    out.u16(static_cast<std::uint16_t>(kCompiledScriptVersion));
    // The reserved field, which the reader requires to be zero.
    out.u16(0);
    out.u32(static_cast<std::uint32_t>(tables.size()));
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const Table* t = tables[i];
        // The count must equal the number of entries the walk below visits, since the reader takes
        // exactly that many pairs.
        out.u32(static_cast<std::uint32_t>(t->size()));
        Value key, value;
        for (std::int32_t at = t->next(0, key, value); at >= 0; at = t->next(at, key, value)) {
            compiledWriteScalar(out, key);
            compiledWriteScalar(out, value);
        }
    }
    compiledWriteProto(out, *proto, tables);
    // The tail of the file is still in the buffer. It has to go out before ok is tested, or a
    // failure on the last piece would be missed.
    out.flush();
    if (!out.ok()) {
        compiledSetMessage(message, "io error");
        return false;
    }
    compiledSetMessage(message, nullptr);
    return true;
}

bool readCompiledScript(VM& vm, const unsigned char* bytes, std::size_t length, Value& closure,
                        const char** message) {
    compiledSetMessage(message, kInvalidCompiledScript);
    // The length is tested before the comparison so that the header bytes read here and below
    // exist.
    if (bytes == nullptr || length < kCompiledHeaderSize ||
        std::memcmp(bytes, kCompiledMagic, sizeof kCompiledMagic) != 0)
        return false;
    const unsigned version = bytes[6] | bytes[7] << 8;
    const unsigned reserved = bytes[8] | bytes[9] << 8;
    if (version != kCompiledScriptVersion || reserved != 0) return false;
    Value made;
    {
        CompiledIn in(vm, bytes + kCompiledHeaderSize, length - kCompiledHeaderSize);
        Value main;
        // Tables first, as they stand in the file and as the literals' indexes need. The second
        // read is skipped when the first fails.
        const bool read = compiledReadTables(in) && compiledReadProto(in, 0, true, main);
        // Bytes left over after the main function also make the file invalid.
        if (!read || in.left != 0) {
            if (in.oom) compiledSetMessage(message, "out of memory");
            return false;
        }
        Closure* c = Closure::create(vm, main.as<FunctionProto>());
        if (c == nullptr) {
            compiledSetMessage(message, "out of memory");
            return false;
        }
        // The closure holds its own reference to the prototype, so main and the table list can go
        // at the end of this block.
        made = Value(c);
    }
    // The caller's value is changed only here; on every failure it keeps what it held.
    closure = std::move(made);
    compiledSetMessage(message, nullptr);
    return true;
}

}  // namespace sq
