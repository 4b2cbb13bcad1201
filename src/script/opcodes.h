// The instruction set of the script machine: a register machine with fixed-width 64-bit
// instructions. Each function call has a frame of registers R[0..]; R[0] holds `this`, the
// declared parameters follow from R[1], then the locals, then temporaries. K[i] is entry i of the
// prototype's literal table.
//
// Layout of an instruction: op (8 bits), k (8 bits, a small flag or count), a, b, c (16 bits
// each, registers or indices). bx = b | c << 16 is a 32-bit unsigned operand, sbx the same bits
// signed; a jump's sbx is relative to the instruction after the jump. An instruction reads all
// its operands before it writes its result, so R[a] may be one of its own operands.
#pragma once

#include <cstdint>

namespace sq {

// Every instruction, its operands and what it does (one line each). "raises" marks instructions
// that can raise an error at run time; each has a line in the line table. New instructions go at
// the end: compiled files keep their numbers.
#define SQ_OPCODES(X)                                                                            \
    /* R[a] = K[bx] */                                                                           \
    X(LoadLiteral)                                                                               \
    /* R[a] = the integer sbx */                                                                 \
    X(LoadInt)                                                                                   \
    /* R[a] = the float whose bits are bx */                                                     \
    X(LoadFloat)                                                                                 \
    /* R[a] = the bool k */                                                                      \
    X(LoadBool)                                                                                  \
    /* R[a .. a+b-1] = null */                                                                   \
    X(LoadNull)                                                                                  \
    /* R[a] = the root table */                                                                  \
    X(LoadRoot)                                                                                  \
    /* R[a] = R[b] */                                                                            \
    X(Move)                                                                                      \
    /* R[a] = free variable b of the running closure */                                          \
    X(GetFree)                                                                                   \
    /* R[a] = R[b][R[c]]; reading lookup with root fallback when R[b] is this (raises) */        \
    X(Get)                                                                                       \
    /* R[a] = R[b][K[c]] (raises) */                                                             \
    X(GetK)                                                                                      \
    /* R[a][R[b]] = R[c]; plain assignment, never creates a slot (raises) */                     \
    X(Set)                                                                                       \
    /* R[a][K[b]] = R[c] (raises) */                                                             \
    X(SetK)                                                                                      \
    /* R[a][R[b]] <- R[c]; creates or assigns the slot (raises) */                               \
    X(NewSlot)                                                                                   \
    /* class R[a] gets member R[b] = R[c]; k bit 0: static, bit 1: attributes in R[b+1] (raises) \
     */                                                                                          \
    X(NewMember)                                                                                 \
    /* R[a] = delete R[b][R[c]] (raises) */                                                      \
    X(Delete)                                                                                    \
    /* R[a] = R[b] + R[c] (raises) */                                                            \
    X(Add)                                                                                       \
    /* R[a] = R[b] - R[c] (raises) */                                                            \
    X(Sub)                                                                                       \
    /* R[a] = R[b] * R[c] (raises) */                                                            \
    X(Mul)                                                                                       \
    /* R[a] = R[b] / R[c] (raises) */                                                            \
    X(Div)                                                                                       \
    /* R[a] = R[b] % R[c] (raises) */                                                            \
    X(Mod)                                                                                       \
    /* R[a] = R[b] & R[c] (raises) */                                                            \
    X(BitAnd)                                                                                    \
    /* R[a] = R[b] | R[c] (raises) */                                                            \
    X(BitOr)                                                                                     \
    /* R[a] = R[b] ^ R[c] (raises) */                                                            \
    X(BitXor)                                                                                    \
    /* R[a] = R[b] << R[c] (raises) */                                                           \
    X(Shl)                                                                                       \
    /* R[a] = R[b] >> R[c], arithmetic (raises) */                                               \
    X(Shr)                                                                                       \
    /* R[a] = R[b] >>> R[c], logical (raises) */                                                 \
    X(UShr)                                                                                      \
    /* R[a] = R[b] == R[c] */                                                                    \
    X(Eq)                                                                                        \
    /* R[a] = R[b] != R[c] */                                                                    \
    X(Ne)                                                                                        \
    /* R[a] = R[b] < R[c] (raises) */                                                            \
    X(Lt)                                                                                        \
    /* R[a] = R[b] <= R[c] (raises) */                                                           \
    X(Le)                                                                                        \
    /* R[a] = R[b] > R[c] (raises) */                                                            \
    X(Gt)                                                                                        \
    /* R[a] = R[b] >= R[c] (raises) */                                                           \
    X(Ge)                                                                                        \
    /* R[a] = R[b] in R[c] */                                                                    \
    X(In)                                                                                        \
    /* R[a] = R[b] instanceof R[c] (raises) */                                                   \
    X(InstanceOf)                                                                                \
    /* R[a] = -R[b] (raises) */                                                                  \
    X(Neg)                                                                                       \
    /* R[a] = ~R[b] (raises) */                                                                  \
    X(BitNot)                                                                                    \
    /* R[a] = !R[b] */                                                                           \
    X(Not)                                                                                       \
    /* R[a] = typeof R[b] (raises: _typeof) */                                                   \
    X(TypeOf)                                                                                    \
    /* R[a] = clone R[b] (raises) */                                                             \
    X(Clone)                                                                                     \
    /* R[a] = resume R[b] (raises) */                                                            \
    X(Resume)                                                                                    \
    /* R[a] = R[b] + (k - 1): k 2 adds one, k 0 subtracts one; the ++/-- step (raises) */        \
    X(Incr)                                                                                      \
    /* R[a] = delegate R[b] : R[c]; makes R[b] the delegate of R[c], yields R[c] (raises) */     \
    X(Delegate)                                                                                  \
    /* R[a] = R[b].parent (raises) */                                                            \
    X(GetParent)                                                                                 \
    /* R[a] = vargc */                                                                           \
    X(VargC)                                                                                     \
    /* R[a] = vargv[R[b]] (raises) */                                                            \
    X(GetVargv)                                                                                  \
    /* R[a] = a new table */                                                                     \
    X(NewTable)                                                                                  \
    /* R[a] = a new array with room for bx elements */                                           \
    X(NewArray)                                                                                  \
    /* appends R[b] to the array R[a] (raises: out of memory) */                                 \
    X(ArrayAppend)                                                                               \
    /* R[a] = a new class; k bit 0: base R[b], bit 1: attributes R[c] (raises) */                \
    X(NewClass)                                                                                  \
    /* R[a] = a closure of nested prototype bx; its default values are R[a+1 ..] (raises) */     \
    X(Closure)                                                                                   \
    /* call R[b] with this and arguments R[b+1 .. b+c] (c >= 1); result in R[a]; k 1: a method   \
       call, a class receiver is replaced by the caller's this (raises) */                       \
    X(Call)                                                                                      \
    /* as Call, but the frame is reused and the result returned to the caller; in a generator it \
       is a Call followed by returning R[a] (raises) */                                          \
    X(TailCall)                                                                                  \
    /* returns R[a] when k is 1, null when k is 0 */                                             \
    X(Return)                                                                                    \
    /* suspends the generator yielding R[a] when k is 1, null when k is 0 */                     \
    X(Yield)                                                                                     \
    /* pc += sbx */                                                                              \
    X(Jump)                                                                                      \
    /* when R[a] is true, pc += sbx */                                                           \
    X(JumpIfTrue)                                                                                \
    /* when R[a] is false, pc += sbx */                                                          \
    X(JumpIfFalse)                                                                               \
    /* starts iterating R[a]: R[a+1] = iterator state, R[a+2] = step count (raises) */           \
    X(ForeachInit)                                                                               \
    /* next step over R[a]: key in R[a+3], value in R[a+4]; when done pc += sbx (raises) */      \
    X(Foreach)                                                                                   \
    /* opens a try region: an error unwinds to here, its value in R[a], then pc += sbx */        \
    X(PushTrap)                                                                                  \
    /* closes the b innermost try regions of the frame */                                        \
    X(PopTrap)                                                                                   \
    /* raises R[a] (raises) */                                                                   \
    X(Throw)                                                                                     \
    /* R[a] = R[b] + K[c], K[c] a number (raises) */                                             \
    X(AddK)                                                                                      \
    /* R[a] = R[b] - K[c], K[c] a number (raises) */                                             \
    X(SubK)                                                                                      \
    /* R[a] = R[b] * K[c], K[c] a number (raises) */                                             \
    X(MulK)                                                                                      \
    /* R[a] = R[b] / K[c], K[c] a number (raises) */                                             \
    X(DivK)                                                                                      \
    /* R[a] = R[b] % K[c], K[c] a number (raises) */                                             \
    X(ModK)                                                                                      \
    /* R[a] = R[b] == K[c], K[c] a number */                                                     \
    X(EqK)                                                                                       \
    /* R[a] = R[b] != K[c], K[c] a number */                                                     \
    X(NeK)                                                                                       \
    /* R[a] = R[b] < K[c], K[c] a number (raises) */                                             \
    X(LtK)                                                                                       \
    /* R[a] = R[b] <= K[c], K[c] a number (raises) */                                            \
    X(LeK)                                                                                       \
    /* R[a] = R[b] > K[c], K[c] a number (raises) */                                             \
    X(GtK)                                                                                       \
    /* R[a] = R[b] >= K[c], K[c] a number (raises) */                                            \
    X(GeK)                                                                                       \
    /* R[a+1] = R[b], then R[a] = R[a+1][K[c]]: a method and its this for a Call (raises) */     \
    X(GetMethod)                                                                                 \
    /* R[a] = the running closure (the name of a `local function` inside its own body) */        \
    X(LoadSelf)

enum class Op : std::uint8_t {
#define SQ_OPCODE_ENUM(name) name,
    SQ_OPCODES(SQ_OPCODE_ENUM)
#undef SQ_OPCODE_ENUM
        Count
};

// The instruction's name as the disassembler prints it.
const char* opName(Op op);

struct Instruction {
    Op op;
    std::uint8_t k;
    std::uint16_t a;
    std::uint16_t b;
    std::uint16_t c;

    std::uint32_t bx() const { return static_cast<std::uint32_t>(b) | std::uint32_t{c} << 16; }
    std::int32_t sbx() const { return static_cast<std::int32_t>(bx()); }
    void setBx(std::uint32_t v) {
        b = static_cast<std::uint16_t>(v & 0xFFFF);
        c = static_cast<std::uint16_t>(v >> 16);
    }
};
static_assert(sizeof(Instruction) == 8, "fixed-width instructions");

// A frame has at most this many registers (this, parameters, locals and temporaries).
constexpr int kMaxRegisters = 65535;
// Operands c and b hold literal indices below this limit; larger tables load into a register.
constexpr std::uint32_t kMaxShortLiteral = 65535;

}  // namespace sq
