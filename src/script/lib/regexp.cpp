// Regular expressions: the pattern compiler (recursive descent bounded by the nesting limit) and
// the backtracking matcher (an explicit stack of choice points and undo records).
#include "regexp.h"

#include <cstring>
#include <new>

namespace sq {

// The program's pieces (named: the Regex class holds them).
enum class ReOp : std::uint8_t {
    Char,       // byte
    Any,        // any byte
    Set,        // x: class index
    Bol,        // position 0
    Eol,        // position length
    WordB,      // word boundary
    NotWordB,   // not a word boundary
    Split,      // try x, then y
    Jmp,        // x
    Save,       // x: capture slot
    LoopMark,   // x: loop slot takes the position
    LoopCheck,  // x: fails when the position did not move since the mark
    Match,
};

// x and y are instruction indexes in Split and Jmp. In Set, Save and LoopMark x is the index of
// something else and must not be moved along with the code.
struct ReInst {
    ReOp op;
    std::uint8_t byte;
    std::uint32_t x;
    std::uint32_t y;
};

// One bit per byte value, 256 in all. For 'A', which is 65, 65 >> 5 picks word 2 and 65 & 31 picks
// bit 1. Callers pass unsigned bytes, as a larger value would index past bits.
struct ReClass {
    std::uint32_t bits[8];
    void add(unsigned c) { bits[c >> 5] |= 1u << (c & 31); }
    bool has(unsigned c) const { return (bits[c >> 5] >> (c & 31)) & 1u; }
};

// A choice point (slot < 0: resume at pc with pos) or an undo record (state[slot] = value).
struct ReFrame {
    std::int32_t slot;
    std::uint32_t pc;
    std::int32_t value;
};

namespace {

// The limit holds for the instructions and, separately, for the class table.
constexpr std::size_t kReMaxInstructions = 20000;
constexpr int kReMaxDepth = 100;
// Instructions one run may execute (state resets included) beyond a share per start position:
// runs between choice points are not steps, so without this a long literal behind a backtracking
// prefix multiplies the step limit. The share keeps a plain search of a long text linear and
// never "too complex".
constexpr std::uint64_t kReMaxWork = 4ull * kRegexStepLimit;
constexpr std::uint64_t kReWorkPerStart = 16;

const char* const kReTooComplex = "regexp too complex";
const char* const kReOutOfMemory = "out of memory";

bool reIsDigit(unsigned c) { return c >= '0' && c <= '9'; }
bool reIsUpper(unsigned c) { return c >= 'A' && c <= 'Z'; }
bool reIsLower(unsigned c) { return c >= 'a' && c <= 'z'; }
bool reIsAlpha(unsigned c) { return reIsUpper(c) || reIsLower(c); }
bool reIsWord(unsigned c) { return reIsAlpha(c) || reIsDigit(c) || c == '_'; }
// The range from tab to carriage return also takes in newline, vertical tab and form feed.
bool reIsSpace(unsigned c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool reIsHex(unsigned c) {
    return reIsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool reIsControl(unsigned c) { return c < 32 || c == 127; }
// The underscore counts as punctuation here and as a word character in reIsWord. Bytes from 128 up
// belong to none of these groups, so only the negated escapes take them in.
bool reIsPunct(unsigned c) { return c > 32 && c < 127 && !reIsAlpha(c) && !reIsDigit(c); }

// Adds the bytes of class escape letter e to out; false when e is not a class escape.
bool reClassEscape(char e, ReClass& out) {
    bool (*test)(unsigned) = nullptr;
    bool negate = false;
    switch (e) {
        case 'A':
            negate = true;
            [[fallthrough]];
        case 'a':
            test = &reIsAlpha;
            break;
        case 'W':
            negate = true;
            [[fallthrough]];
        case 'w':
            test = &reIsWord;
            break;
        case 'S':
            negate = true;
            [[fallthrough]];
        case 's':
            test = &reIsSpace;
            break;
        case 'D':
            negate = true;
            [[fallthrough]];
        case 'd':
            test = &reIsDigit;
            break;
        case 'X':
            negate = true;
            [[fallthrough]];
        case 'x':
            test = &reIsHex;
            break;
        case 'C':
            negate = true;
            [[fallthrough]];
        case 'c':
            test = &reIsControl;
            break;
        case 'P':
            negate = true;
            [[fallthrough]];
        case 'p':
            test = &reIsPunct;
            break;
        // Lower and upper case have no negated form: \L and \U fall to the default and end up as
        // plain letters.
        case 'l':
            test = &reIsLower;
            break;
        case 'u':
            test = &reIsUpper;
            break;
        default:
            return false;
    }
    for (unsigned c = 0; c < 256; ++c) {
        // Bytes are added to what out already holds, so escapes inside brackets add up. For 'D'
        // the test is turned round and the 246 bytes that are not digits go in.
        if (test(c) != negate) out.add(c);
    }
    return true;
}

// The byte an escape stands for when it is not a class or an assertion.
unsigned char reEscapedByte(char e) {
    switch (e) {
        case 't':
            return '\t';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 'f':
            return '\f';
        default:
            return static_cast<unsigned char>(e);
    }
}

Allocator reCompleteAllocator(const Allocator& a) {
    // The hooks are taken all together or not at all. Mixing a caller's allocate with the default
    // free would release a block through the wrong allocator.
    if (a.allocate != nullptr && a.reallocate != nullptr && a.free != nullptr) return a;
    return defaultAllocator();
}

}  // namespace

// A compiled program and the working memory of its matcher. m_memory is declared before the
// vectors because they are built on it and must be destroyed before it.
class Regex {
public:
    explicit Regex(const Allocator& allocator)
        : m_allocator(allocator),
          m_memory(allocator),
          m_code(m_memory),
          m_classes(m_memory),
          m_stack(m_memory),
          m_state(m_memory) {}

    Allocator m_allocator;
    Memory m_memory;
    Vector<ReInst> m_code;
    Vector<ReClass> m_classes;
    Vector<ReFrame> m_stack;       // the matcher's, kept between runs
    Vector<std::int32_t> m_state;  // capture slots then loop slots
    std::uint32_t m_groups = 0;    // capturing groups
    std::uint32_t m_loops = 0;
};

namespace {

Regex* reMake(const Allocator& allocator) {
    const Allocator hooks = reCompleteAllocator(allocator);
    // The object itself comes from the caller's hooks too, so it has to end in regexDestroy, which
    // frees it with the same size, and never in delete.
    void* block = hooks.allocate(hooks.user, sizeof(Regex));
    return block != nullptr ? new (block) Regex(hooks) : nullptr;
}

struct RePiece {
    bool ok;
    bool nullable;    // may match the empty string
    bool repeatable;  // a quantifier may follow
};

// Each parse method appends code for what it reads and moves m_i past it. Code already written may
// still move: an alternation inserts a split in front of a finished branch, and a quantifier
// removes its atom and writes it again. Positions of finished code must therefore go through
// relocate or emitCopy.
class ReParser {
public:
    ReParser(Regex& re, const char* p, std::size_t n)
        : m_re(re), m_p(p), m_n(n), m_tmp(re.m_memory) {}

    bool run() {
        bool nullable = false;
        // At depth 0 a ')' is an ordinary character, so this call reads the pattern to its end or
        // fails.
        if (!parseAlternation(0, nullable)) return false;
        return emit(ReOp::Match);
    }
    const char* error() const { return m_error; }

private:
    Vector<ReInst>& code() { return m_re.m_code; }
    bool atEnd() const { return m_i >= m_n; }
    char peek() const { return m_p[m_i]; }

    bool fail(const char* message) {
        // The first message wins. A caller further up may report a more general error, such as
        // insertAt after a failed room(), without hiding the real one.
        if (m_error == nullptr) m_error = message;
        return false;
    }
    bool room(std::size_t more) {
        const std::size_t need = code().size() + more;
        if (need > kReMaxInstructions) return fail(kReTooComplex);
        // Capacities are powers of two (up to the limit): growing by one instruction at a time
        // must not copy the program every time.
        std::size_t capacity = 8;
        while (capacity < need) capacity *= 2;
        if (capacity > kReMaxInstructions) capacity = kReMaxInstructions;
        if (!code().reserve(capacity)) return fail(kReOutOfMemory);
        return true;
    }
    bool emit(ReOp op, std::uint32_t x = 0, std::uint32_t y = 0, std::uint8_t byte = 0) {
        if (!room(1)) return false;
        // room() has already reserved the place, so the push needs no memory and its result is not
        // looked at.
        code().push(ReInst{op, byte, x, y});
        return true;
    }
    // Moves [at, end) up by count, making room for count instructions at `at`; targets that
    // pointed at or after `at` follow.
    bool insertAt(std::size_t at, std::size_t count) {
        const std::size_t old = code().size();
        if (!room(count) || !code().resize(old + count)) return fail(kReOutOfMemory);
        // Source and target overlap, so memmove is needed. The gap keeps old contents until the
        // caller fills it.
        std::memmove(code().data() + at + count, code().data() + at, (old - at) * sizeof(ReInst));
        // Only the moved instructions are corrected. A split of an earlier branch that points at
        // `at` must stay, because the new split is put exactly there.
        for (std::size_t i = at + count; i < old + count; ++i) relocate(code()[i], at, count);
        return true;
    }
    static void relocate(ReInst& in, std::size_t from, std::size_t delta) {
        if (in.op != ReOp::Split && in.op != ReOp::Jmp) return;
        if (in.x >= from) in.x += static_cast<std::uint32_t>(delta);
        if (in.op == ReOp::Split && in.y >= from) in.y += static_cast<std::uint32_t>(delta);
    }
    // Appends a copy of m_tmp (code first made at `origin`), its targets moved to the new place.
    bool emitCopy(std::size_t origin) {
        const std::size_t at = code().size();
        if (!room(m_tmp.size())) return false;
        for (const ReInst& in : m_tmp) {
            ReInst c = in;
            if (c.op == ReOp::Split || c.op == ReOp::Jmp) {
                // The offset inside the atom is kept: with origin 3 and the copy at 10, target 5
                // becomes 12. A target just past the atom lands just past the copy, which is right
                // too.
                c.x = static_cast<std::uint32_t>(c.x - origin + at);
                if (c.op == ReOp::Split) c.y = static_cast<std::uint32_t>(c.y - origin + at);
            }
            code().push(c);
        }
        return true;
    }

    bool parseAlternation(int depth, bool& nullable) {
        // The outermost level is 0, so 100 nested groups are accepted and the next one is refused.
        // This bounds the recursion of the whole parser.
        if (depth > kReMaxDepth) return fail(kReTooComplex);
        std::size_t start = code().size();
        std::uint32_t jumps = UINT32_MAX;  // chain of exit jumps through their x fields
        bool branchNullable = false;
        if (!parseSequence(depth, branchNullable)) return false;
        nullable = branchNullable;
        while (!atEnd() && peek() == '|') {
            ++m_i;
            // That a branch has an alternative is known only at the '|', after its code is
            // written, so the split is inserted in front of it afterwards.
            if (!insertAt(start, 1)) return false;
            // Where the alternation ends is not known yet. Until then x holds the index of the
            // previous exit jump, with UINT32_MAX ending the chain.
            if (!emit(ReOp::Jmp, jumps)) return false;
            jumps = static_cast<std::uint32_t>(code().size() - 1);
            // For a|b|c the result is 0 split 1,3; 1 a; 2 jmp 7; 3 split 4,6; 4 b; 5 jmp 7; 6 c.
            // The left branch is x and is tried first.
            code()[start] = ReInst{ReOp::Split, 0, static_cast<std::uint32_t>(start + 1),
                                   static_cast<std::uint32_t>(code().size())};
            start = code().size();
            if (!parseSequence(depth, branchNullable)) return false;
            nullable = nullable || branchNullable;
        }
        const std::uint32_t end = static_cast<std::uint32_t>(code().size());
        while (jumps != UINT32_MAX) {
            // The link is read before it is overwritten with the real target.
            const std::uint32_t next = code()[jumps].x;
            code()[jumps].x = end;
            jumps = next;
        }
        return true;
    }

    bool parseSequence(int depth, bool& nullable) {
        // An empty sequence matches the empty string, so () and a|| are valid patterns. One piece
        // that needs a byte makes the whole sequence need one.
        nullable = true;
        while (!atEnd()) {
            const char c = peek();
            if (c == '|' || (c == ')' && depth > 0)) break;
            RePiece piece = parsePiece(depth);
            if (!piece.ok) return false;
            nullable = nullable && piece.nullable;
        }
        return true;
    }

    RePiece parsePiece(int depth) {
        const std::size_t start = code().size();
        RePiece atom = parseAtom(depth);
        // A pattern that ends here has no quantifier, so peek() below is not reached at the end.
        if (!atom.ok || atEnd()) return atom;
        const char q = peek();
        if (q != '*' && q != '+' && q != '?' && q != '{') return atom;
        // Anchors and word boundaries take no bytes and cannot be repeated: ^* is an error.
        if (!atom.repeatable) return RePiece{fail("nothing to repeat"), false, false};
        ++m_i;
        std::uint32_t lo = 0;
        std::uint32_t hi = UINT32_MAX;  // UINT32_MAX: no upper bound
        if (q == '+') {
            lo = 1;
        } else if (q == '?') {
            hi = 1;
        } else if (q == '{') {
            if (!parseCounts(lo, hi)) return RePiece{false, false, false};
        }
        if (!atEnd()) {
            const char next = peek();
            // A second quantifier directly after the first is refused, which also means there is
            // no lazy a+? form. (?:a+)? is the way to stack them.
            if (next == '*' || next == '+' || next == '?' || next == '{') {
                return RePiece{fail("nothing to repeat"), false, false};
            }
        }
        if (!repeat(start, atom.nullable, lo, hi)) return RePiece{false, false, false};
        // With a lower bound of 0 the piece may be skipped, so a loop around it must guard against
        // empty rounds even if the atom itself takes a byte.
        return RePiece{true, atom.nullable || lo == 0, false};
    }

    bool parseCounts(std::uint32_t& lo, std::uint32_t& hi) {
        if (!readNumber(lo)) return fail("expected '}'");
        hi = lo;
        if (!atEnd() && peek() == ',') {
            ++m_i;
            // {2,} leaves the upper bound open, {2,5} reads it and {2} keeps hi equal to lo. {,5}
            // is refused, since the first number is required.
            hi = UINT32_MAX;
            if (!atEnd() && reIsDigit(static_cast<unsigned char>(peek())) && !readNumber(hi)) {
                return fail("expected '}'");
            }
        }
        if (atEnd() || peek() != '}' || hi < lo) return fail("expected '}'");
        ++m_i;
        return true;
    }
    bool readNumber(std::uint32_t& out) {
        if (atEnd() || !reIsDigit(static_cast<unsigned char>(peek()))) return false;
        std::uint32_t v = 0;
        while (!atEnd() && reIsDigit(static_cast<unsigned char>(peek()))) {
            // Digits are still consumed but no longer counted once the value reaches a million.
            // The value cannot overflow, and it stays far too large for repeat() to accept.
            if (v < 1000000) v = v * 10 + static_cast<std::uint32_t>(peek() - '0');
            ++m_i;
        }
        out = v;
        return true;
    }

    // Rewrites the atom at [start, end) as lo copies, then either a loop (no upper bound) or
    // hi - lo optional copies, each able to leave for the end.
    bool repeat(std::size_t start, bool nullable, std::uint32_t lo, std::uint32_t hi) {
        const std::size_t size = code().size() - start;
        const std::uint64_t copies = hi == UINT32_MAX ? std::uint64_t{lo} + 1 : hi;
        // Checked before anything is copied. Each copy is reckoned with four extra instructions,
        // the most a loop adds: split, mark, check and jump. For a one-byte atom a{4000} gives
        // exactly 20000 and passes, while a{4001} does not.
        if (copies * (size + 4) > kReMaxInstructions) return fail(kReTooComplex);
        m_tmp.clear();
        if (!m_tmp.reserve(size)) return fail(kReOutOfMemory);
        // The atom is saved first because its place in the program is cut off and written again.
        // Its inner repeats are finished by now, so m_tmp is free for use.
        for (std::size_t i = start; i < start + size; ++i) m_tmp.push(code()[i]);
        code().resize(start);
        if (hi == UINT32_MAX && lo >= 1 && !nullable) {
            // x{n,}: n-1 copies, then the last copy loops back on itself.
            for (std::uint32_t i = 0; i + 1 < lo; ++i) {
                if (!emitCopy(start)) return false;
            }
            const std::uint32_t head = static_cast<std::uint32_t>(code().size());
            if (!emitCopy(start)) return false;
            // For a+ this gives 0 a; 1 split 0,2. Another round is tried before leaving, so the
            // loop is greedy. It has no empty-round guard, which is why only atoms that take a
            // byte come here.
            return emit(ReOp::Split, head, static_cast<std::uint32_t>(code().size() + 1));
        }
        // The copies keep the same capture slots, so a repeated group reports its last round.
        for (std::uint32_t i = 0; i < lo; ++i) {
            if (!emitCopy(start)) return false;
        }
        if (hi == UINT32_MAX) {
            // L: split body, exit; [mark]; body; [check]; jmp L
            const std::uint32_t head = static_cast<std::uint32_t>(code().size());
            const std::uint32_t loop = m_re.m_loops;
            // Each loop gets its own slot, so a nested loop does not overwrite the mark of the one
            // around it.
            if (nullable) ++m_re.m_loops;
            if (!emit(ReOp::Split, head + 1, 0)) return false;
            if (nullable && !emit(ReOp::LoopMark, loop)) return false;
            if (!emitCopy(start)) return false;
            // Without the check (a*)* would go round forever without moving. On "b" the round
            // takes nothing, the check fails and the matcher goes back to the split's exit.
            if (nullable && !emit(ReOp::LoopCheck, loop)) return false;
            if (!emit(ReOp::Jmp, head)) return false;
            code()[head].y = static_cast<std::uint32_t>(code().size());
            return true;
        }
        // Each optional copy is its split and the copy: the splits sit size + 1 apart.
        const std::size_t first = code().size();
        for (std::uint32_t i = lo; i < hi; ++i) {
            if (!emit(ReOp::Split, static_cast<std::uint32_t>(code().size() + 1), 0)) return false;
            if (!emitCopy(start)) return false;
        }
        const std::uint32_t end = static_cast<std::uint32_t>(code().size());
        // The exits are filled in once the end is known. For a{2,4} the code is 0 a; 1 a; 2 split
        // 3,6; 3 a; 4 split 5,6; 5 a, so the loop visits 2 and 4. With {0} nothing is left of the
        // atom.
        for (std::size_t i = first; i < end; i += size + 1) code()[i].y = end;
        return true;
    }

    RePiece parseAtom(int depth) {
        const RePiece one{true, false, true};
        const RePiece zero{true, true, false};
        const RePiece bad{false, false, false};
        const char c = peek();
        ++m_i;
        switch (c) {
            case '*':
            case '+':
            case '?':
            case '{':
                return RePiece{fail("nothing to repeat"), false, false};
            case '.':
                return emit(ReOp::Any) ? one : bad;
            case '^':
                return emit(ReOp::Bol) ? zero : bad;
            case '$':
                return emit(ReOp::Eol) ? zero : bad;
            case '[':
                return parseClass() ? one : bad;
            case '(':
                return parseGroup(depth);
            case '\\': {
                if (atEnd()) return RePiece{fail("unexpected end of pattern"), false, false};
                const char e = peek();
                ++m_i;
                // b and B are assertions only out here. Inside brackets \b is the letter b.
                if (e == 'b') return emit(ReOp::WordB) ? zero : bad;
                if (e == 'B') return emit(ReOp::NotWordB) ? zero : bad;
                ReClass set{};
                if (reClassEscape(e, set)) return emitClass(set) ? one : bad;
                return emit(ReOp::Char, 0, 0, reEscapedByte(e)) ? one : bad;
            }
            default:
                return emit(ReOp::Char, 0, 0, static_cast<std::uint8_t>(c)) ? one : bad;
        }
    }

    RePiece parseGroup(int depth) {
        bool capturing = true;
        // Only "?:" is known. With any other character after "(?" the question mark is parsed as
        // an atom and reported as having nothing to repeat.
        if (m_i + 1 < m_n && m_p[m_i] == '?' && m_p[m_i + 1] == ':') {
            capturing = false;
            m_i += 2;
        }
        std::uint32_t slot = 0;
        if (capturing) {
            // Groups are numbered by their opening parenthesis, because the number is taken before
            // the inside is parsed. Group 0 uses slots 0 and 1, group 1 slots 2 and 3.
            slot = 2 * m_re.m_groups++;
            if (!emit(ReOp::Save, slot)) return RePiece{false, false, false};
        }
        bool nullable = false;
        if (!parseAlternation(depth + 1, nullable)) return RePiece{false, false, false};
        if (atEnd() || peek() != ')') return RePiece{fail("expected ')'"), false, false};
        ++m_i;
        if (capturing && !emit(ReOp::Save, slot + 1)) return RePiece{false, false, false};
        return RePiece{true, nullable, true};
    }

    bool emitClass(const ReClass& set) {
        if (m_re.m_classes.size() >= kReMaxInstructions) return fail(kReTooComplex);
        if (!m_re.m_classes.push(set)) return fail(kReOutOfMemory);
        // The instruction carries an index into m_classes, so copies made by a quantifier share
        // one set.
        return emit(ReOp::Set, static_cast<std::uint32_t>(m_re.m_classes.size() - 1));
    }

    // One class member byte (an escape allowed); false at a class escape (set filled) or an error.
    enum class ReMember { Byte, Class, Error };
    ReMember classMember(unsigned char& byte, ReClass& set) {
        const char c = m_p[m_i++];
        if (c != '\\') {
            byte = static_cast<unsigned char>(c);
            return ReMember::Byte;
        }
        if (atEnd()) {
            fail("unexpected end of pattern");
            return ReMember::Error;
        }
        const char e = m_p[m_i++];
        if (reClassEscape(e, set)) return ReMember::Class;
        byte = reEscapedByte(e);
        return ReMember::Byte;
    }

    bool parseClass() {
        ReClass set{};
        bool negate = false;
        if (!atEnd() && peek() == '^') {
            negate = true;
            ++m_i;
        }
        for (;;) {
            if (atEnd()) return fail("expected ']'");
            // A ']' ends the class even in first place. [] is therefore an empty set that matches
            // no byte, and [^] matches every byte.
            if (peek() == ']') {
                ++m_i;
                break;
            }
            unsigned char lo = 0;
            const ReMember first = classMember(lo, set);
            if (first == ReMember::Error) return false;
            // A '-' right before the closing bracket is an ordinary member: [a-] holds the letter
            // and the hyphen.
            const bool range = m_i + 1 < m_n && m_p[m_i] == '-' && m_p[m_i + 1] != ']';
            if (!range) {
                if (first == ReMember::Byte) set.add(lo);
                continue;
            }
            if (first == ReMember::Class) return fail("invalid range in class");
            ++m_i;  // '-'
            unsigned char hi = 0;
            // An escape such as \d as the upper end would fill a set. It goes into this throwaway
            // one, and the range is then refused.
            ReClass ignored{};
            const ReMember second = classMember(hi, ignored);
            if (second == ReMember::Error) return false;
            if (second == ReMember::Class || hi < lo) return fail("invalid range in class");
            // The counter is wider than a byte, so a range that ends at 255 still stops.
            for (unsigned b = lo; b <= hi; ++b) set.add(b);
        }
        // The negation comes after all members are in, so it covers ranges and escapes together.
        if (negate) {
            for (std::uint32_t& w : set.bits) w = ~w;
        }
        return emitClass(set);
    }

    Regex& m_re;
    const char* m_p;
    std::size_t m_n;
    std::size_t m_i = 0;
    const char* m_error = nullptr;
    Vector<ReInst> m_tmp;
};

bool reWordAt(const unsigned char* s, std::size_t n, std::size_t i) {
    return i < n && reIsWord(s[i]);
}

}  // namespace

Regex* regexCompile(const Allocator& allocator, const char* pattern, std::size_t length,
                    const char** error) {
    Regex* re = reMake(allocator);
    if (re == nullptr) {
        *error = kReOutOfMemory;
        return nullptr;
    }
    bool ok;
    {
        // The parser has its own scope because its scratch vector uses the memory inside re. It
        // must be gone before regexDestroy can run below.
        ReParser parser(*re, pattern, length);
        ok = parser.run();
        if (!ok) *error = parser.error() != nullptr ? parser.error() : kReOutOfMemory;
    }
    // The capture and loop counts are final only after parsing, so the slots are made here: two
    // per group, then one per loop.
    if (ok && !re->m_state.resize(2 * re->m_groups + re->m_loops)) {
        *error = kReOutOfMemory;
        ok = false;
    }
    if (!ok) {
        regexDestroy(re);
        return nullptr;
    }
    return re;
}

Regex* regexCopy(const Regex& regex) {
    Regex* re = reMake(regex.m_allocator);
    if (re == nullptr) return nullptr;
    // Every vector gets its full size before any copying, so a failure leaves only a half-made
    // object to destroy. The matcher's stack is not copied, as it holds nothing between runs that
    // matters.
    if (!re->m_code.resize(regex.m_code.size()) || !re->m_classes.resize(regex.m_classes.size()) ||
        !re->m_state.resize(regex.m_state.size())) {
        regexDestroy(re);
        return nullptr;
    }
    // memcpy must not be given a null pointer even for zero bytes, and an empty vector may have
    // one.
    if (regex.m_code.size() > 0) {
        std::memcpy(re->m_code.data(), regex.m_code.data(), regex.m_code.size() * sizeof(ReInst));
    }
    if (regex.m_classes.size() > 0) {
        std::memcpy(re->m_classes.data(), regex.m_classes.data(),
                    regex.m_classes.size() * sizeof(ReClass));
    }
    re->m_groups = regex.m_groups;
    re->m_loops = regex.m_loops;
    return re;
}

void regexDestroy(Regex* regex) {
    if (regex == nullptr) return;
    // The hooks are copied out because the destructor ends the object that holds them, and the
    // block is freed after that.
    const Allocator hooks = regex->m_allocator;
    regex->~Regex();
    hooks.free(hooks.user, regex, sizeof(Regex));
}

// The spans array passed to regexExec needs this many entries: the whole match, then one per
// group.
int regexSpanCount(const Regex& regex) { return static_cast<int>(regex.m_groups) + 1; }

// A run works in the stack and slots of regex itself, so one Regex must not serve two runs at the
// same time. spans is written only on a match.
RegexResult regexExec(Regex& regex, const char* text, std::size_t length, std::size_t start,
                      bool whole, RegexSpan* spans) {
    if (whole) start = 0;
    // A start equal to length is still valid, as a pattern may match the empty string there.
    if (start > length) return RegexResult::NoMatch;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const ReInst* code = regex.m_code.data();
    const ReClass* classes = regex.m_classes.data();
    std::int32_t* state = regex.m_state.data();
    const std::size_t captureSlots = 2 * regex.m_groups;
    Vector<ReFrame>& stack = regex.m_stack;
    // Both counters run over the whole call and are not reset for each start position.
    std::uint32_t steps = 0;
    std::uint64_t work = 0;
    const std::uint64_t workLimit =
        kReMaxWork + (length - start + 1) * (kReWorkPerStart + regex.m_state.size());
    // A program opening with a literal byte or a class can only match where such a byte is.
    const int firstByte = !whole && code[0].op == ReOp::Char ? code[0].byte : -1;
    const ReClass* firstSet = !whole && code[0].op == ReOp::Set ? &classes[code[0].x] : nullptr;

    for (std::size_t from = start; from <= length; ++from) {
        if (firstByte >= 0) {
            const void* hit =
                from < length ? std::memchr(s + from, firstByte, length - from) : nullptr;
            if (hit == nullptr) break;
            from = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - s);
        } else if (firstSet != nullptr) {
            while (from < length && !firstSet->has(s[from])) ++from;
            if (from == length) break;
        }
        work += regex.m_state.size();
        // -1 means not set, and no position has that value. Captures from a failed start must not
        // show up in a later one.
        for (std::size_t i = 0; i < regex.m_state.size(); ++i) state[i] = -1;
        stack.clear();
        std::uint32_t pc = 0;
        std::size_t pos = from;
        for (;;) {
            if (++work > workLimit) return RegexResult::TooComplex;
            const ReInst& in = code[pc];
            bool ok = true;
            switch (in.op) {
                case ReOp::Char:
                    // pos moves on even when the test fails. That does no harm, since the failure
                    // path either restores it from a choice point or gives up this start.
                    ok = pos < length && s[pos] == in.byte;
                    ++pos;
                    ++pc;
                    break;
                case ReOp::Any:
                    ok = pos < length;
                    ++pos;
                    ++pc;
                    break;
                case ReOp::Set:
                    ok = pos < length && classes[in.x].has(s[pos]);
                    ++pos;
                    ++pc;
                    break;
                case ReOp::Bol:
                    // This is the beginning of the text, not of the search: with start above 0, ^
                    // does not match there.
                    ok = pos == 0;
                    ++pc;
                    break;
                case ReOp::Eol:
                    ok = pos == length;
                    ++pc;
                    break;
                case ReOp::WordB:
                case ReOp::NotWordB: {
                    // Outside the text counts as not a word character, so "ab" has boundaries at 0
                    // and 2 and an empty text has none.
                    const bool before = pos > 0 && reWordAt(s, length, pos - 1);
                    const bool edge = before != reWordAt(s, length, pos);
                    ok = edge == (in.op == ReOp::WordB);
                    ++pc;
                    break;
                }
                case ReOp::Split:
                    if (++steps > kRegexStepLimit) return RegexResult::TooComplex;
                    // The stack remembers the second way with the present position, and x is
                    // followed first. Each push costs a step, so kRegexStepLimit also bounds the
                    // size of the stack.
                    if (!stack.push(ReFrame{-1, in.y, static_cast<std::int32_t>(pos)})) {
                        return RegexResult::OutOfMemory;
                    }
                    pc = in.x;
                    break;
                case ReOp::Jmp:
                    pc = in.x;
                    break;
                case ReOp::Save:
                case ReOp::LoopMark: {
                    // Loop slots lie behind the captures. The parser could not know the number of
                    // groups yet, so the offset is added here.
                    const std::uint32_t slot =
                        in.op == ReOp::Save ? in.x
                                            : static_cast<std::uint32_t>(captureSlots + in.x);
                    if (++steps > kRegexStepLimit) return RegexResult::TooComplex;
                    // The old value is saved before it is overwritten. When (a)*b fails in a later
                    // round, the group gets back the span of the round before.
                    if (!stack.push(ReFrame{static_cast<std::int32_t>(slot), 0, state[slot]})) {
                        return RegexResult::OutOfMemory;
                    }
                    state[slot] = static_cast<std::int32_t>(pos);
                    ++pc;
                    break;
                }
                case ReOp::LoopCheck:
                    ok = state[captureSlots + in.x] != static_cast<std::int32_t>(pos);
                    ++pc;
                    break;
                case ReOp::Match:
                    // A match that ends too early counts as a failure and sends the matcher back:
                    // a|ab on "ab" first stops at 1, then succeeds with the second branch.
                    if (whole && pos != length) {
                        ok = false;
                        break;
                    }
                    spans[0] = RegexSpan{static_cast<int>(from), static_cast<int>(pos)};
                    for (std::uint32_t g = 0; g < regex.m_groups; ++g) {
                        const std::int32_t b = state[2 * g];
                        const std::int32_t e = state[2 * g + 1];
                        // A group on a branch that was not taken has no position and is reported
                        // as -1, -1.
                        spans[g + 1] = b >= 0 && e >= 0 ? RegexSpan{b, e} : RegexSpan{-1, -1};
                    }
                    return RegexResult::Match;
            }
            if (ok) continue;
            // Back to the last choice point, undoing the records above it.
            bool resumed = false;
            while (!stack.empty()) {
                const ReFrame f = stack.back();
                stack.pop();
                // Undo records come off newest first, so a slot written twice ends with its oldest
                // value, the one it had at the choice point.
                if (f.slot >= 0) {
                    state[f.slot] = f.value;
                    continue;
                }
                pc = f.pc;
                pos = static_cast<std::size_t>(f.value);
                resumed = true;
                break;
            }
            // With no choice point left this start position has failed, and the outer loop tries
            // the next one.
            if (!resumed) break;
        }
        if (whole) break;
    }
    return RegexResult::NoMatch;
}

}  // namespace sq
