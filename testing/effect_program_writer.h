// Assembler of effect expression programs, for tests, fuzz corpora and benchmarks.
//
// A program is written as a tree of nodes: an opcode of one of the six sections (named below)
// and its operands in stream order, each an inline word, a child node, or one of the parts whose
// lengths the assembler computes: a conditional body (its length L, then the body), a block
// select's block (n, L, the entries with their skip lengths, the default branch) and an inline
// vector or matrix constant (a word d; the constant is placed in a pool behind the root node, at
// the operand word's address plus d). Counts (ops 6, 16, 17, 20, 30, 31 and vector 6, 7) are
// words the caller writes, so a count without its words is just a wrong word. The fault options
// (raw opcodes, length deltas, deep chains) write what the evaluator's check must refuse.
// Independent of the library: the opcode numbers and section sizes are written out here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace z64test {

enum class ExprSection : std::uint32_t { Scalar, Vector, Matrix, Angle, Statement, Reference };
constexpr std::uint32_t kExprSectionOpCount[6] = {48, 40, 20, 4, 6, 5};
constexpr std::uint32_t kExprDepthLimit = 32;

enum class ExprScalar : std::uint32_t {
    Constant,
    Field,
    Random,
    Noise,
    NoiseSigned,
    Cell,
    Arguments,
    Negate,
    Wrap,
    WrapBy,
    Add,
    AddConstant,
    Subtract,
    Multiply,
    MultiplyConstant,
    Divide,
    Sum,
    Product,
    Square,
    Cube,
    Polynomial,
    Sqrt,
    Sin,
    Cos,
    Tan,
    Exp,
    Log,
    Conditional,
    Select,
    SelectByNodes,
    Linear,
    Cubic,
    Fields3,
    Fields5,
    Fields7,
    Max,
    MaxConstant,
    Min,
    MinConstant,
    Length,
    LengthSquared,
    Dot,
    Distance,
    DistanceSquared,
    Then,
    SelfRelative,
    Waves,
    Pointer,
};
enum class ExprVector : std::uint32_t {
    Copy,
    Constant,
    Field,
    Normalize,
    Add,
    Subtract,
    WeightedSum,
    NodeWeightedSum,
    Scale,
    ScaleConstant,
    Cross,
    Transform,
    Project,
    ProjectLine,
    Perpendicular,
    ProjectPlane,
    Product,
    Rotate,
    RotateAbout,
    Compose,
    Spherical,
    Cylindrical,
    Select,
    SelectByNodes,
    V0,
    V1,
    V2,
    V3,
    M0Row0,
    M0Row1,
    M0Row2,
    M0Row3,
    M1Row0,
    M1Row1,
    M1Row2,
    M1Row3,
    Then,
    SelfRelative,
    Object,
    Pointer,
};
enum class ExprMatrix : std::uint32_t {
    Copy,
    Constant,
    Field,
    Identity,
    Multiply,
    ScaleColumns,
    Rotate,
    Translate,
    Scale,
    Rotation,
    Inverse,
    Transpose,
    Rows,
    Select,
    SelectByNodes,
    M0,
    M1,
    Then,
    SelfRelative,
    Pointer,
};
enum class ExprAngle : std::uint32_t { Constant, Angle, Between, BetweenUnit };
enum class ExprStatement : std::uint32_t { SetV0, SetV1, SetV2, SetV3, SetM0, SetM1 };
enum class ExprReference : std::uint32_t { Field, Address, SelfRelative, Pointer, Target };

struct ExprArg;

struct ExprNode {
    ExprSection section = ExprSection::Scalar;
    std::uint32_t op = 0;
    std::vector<ExprArg> args;
};

struct ExprEntry;

struct ExprArg {
    enum class Kind { Word, Node, Body, Block, Constant };
    Kind kind = Kind::Word;
    std::uint32_t word = 0;
    std::vector<ExprNode> nodes;           // Node, Body: one; Block: the branches, then the default
    std::vector<ExprArg> thresholds;       // Block: one per entry, a word or a scalar node
    std::vector<std::int32_t> skipDeltas;  // Block: added to each entry's skip
    std::vector<float> floats;             // Constant: 4 or 16
    std::int32_t lengthDelta = 0;          // Body, Block: added to the written length
    std::optional<std::uint32_t> count;    // Block: written in place of the entry count

    ExprArg() = default;
    ExprArg(ExprNode node);  // NOLINT: a child node
};

// Operands.
ExprArg exprWord(std::uint32_t word);
ExprArg exprInt(std::int32_t value);
ExprArg exprFloat(float value);
// A conditional's length and body (scalar op 27, after X).
ExprArg exprBody(ExprNode body, std::int32_t lengthDelta = 0);
// A block entry: its threshold (exprFloat for ops 28, 22, 13; a scalar node for 29, 23, 14),
// its branch and (for faults) a delta added to its skip.
struct ExprEntry {
    ExprArg threshold;
    ExprNode branch;
    std::int32_t skipDelta = 0;
};
// A block select's count, length and block (after X).
ExprArg exprBlock(std::vector<ExprEntry> entries, ExprNode fallback, std::int32_t lengthDelta = 0);
// An inline vector (4 floats) or matrix (16 floats) constant.
ExprArg exprConstant(std::vector<float> floats);

ExprNode exprScalar(ExprScalar op, std::vector<ExprArg> args = {});
ExprNode exprVector(ExprVector op, std::vector<ExprArg> args = {});
ExprNode exprMatrix(ExprMatrix op, std::vector<ExprArg> args = {});
ExprNode exprAngle(ExprAngle op, std::vector<ExprArg> args = {});
ExprNode exprStatement(ExprStatement op, std::vector<ExprArg> args = {});
ExprNode exprReference(ExprReference op, std::vector<ExprArg> args = {});
// Any opcode number in a section, past its end included.
ExprNode exprRaw(ExprSection section, std::uint32_t op, std::vector<ExprArg> args = {});

// Shorthands: scalar op 0, scalar op 1, vector op 1, matrix op 1.
ExprNode exprConst(float value);
ExprNode exprField(std::uint32_t offset);
ExprNode exprVectorConst(float x, float y, float z, float w);
ExprNode exprMatrixConst(const std::vector<float>& rows);
// A chain of 'depth' nodes: depth - 1 scalar negations around a constant.
ExprNode exprNested(std::uint32_t depth, float value = 1.0f);

// The node's words followed by the pool of its constants.
std::vector<std::uint32_t> assembleExpr(const ExprNode& root);
// The number of words the node itself takes (without the pool).
std::size_t exprNodeWords(const ExprNode& node);
// A program record: u32 size (head included, or 'size' when given), two zero words, the
// program words, little-endian.
std::vector<std::uint8_t> exprProgramRecord(const std::vector<std::uint32_t>& words,
                                            std::optional<std::uint32_t> size = std::nullopt);

// The corpus of the effect program fuzz target. An input is a run of little-endian words; the
// target checks it in every section and evaluates each accepted section against its fixed
// record (float 0.5 + k at byte 4k of 64 bytes). A valid input decodes to one line per
// accepted section as exprCorpusLine writes it; the others are refused everywhere.
struct EffectProgramCorpusFile {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::string payload;
};
std::vector<EffectProgramCorpusFile> effectProgramCorpus();
// "<section> <values>\n" with each value as %.9g: scalar 1 value, vector 4, matrix 16, angle
// cosine and sine, statement the four vector registers then the two matrix registers,
// reference its integer.
std::string exprCorpusLine(const char* section, const std::vector<float>& values);

}  // namespace z64test
