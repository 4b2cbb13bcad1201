// Assembler of effect expression programs and the effect program fuzz corpus.
#include "testing/effect_program_writer.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace z64test {

namespace {

std::uint32_t exprWriterBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct ExprPoolEntry {
    std::size_t operand;  // word index of the operand d
    std::vector<float> floats;
};

class ExprAssembler {
public:
    std::vector<std::uint32_t> words;
    std::vector<ExprPoolEntry> pool;

    void node(const ExprNode& n) {
        words.push_back(n.op);
        for (const ExprArg& a : n.args) arg(a);
    }

    void arg(const ExprArg& a) {
        switch (a.kind) {
            case ExprArg::Kind::Word:
                words.push_back(a.word);
                break;
            case ExprArg::Kind::Node:
                node(a.nodes.at(0));
                break;
            case ExprArg::Kind::Body: {
                const std::size_t length = words.size();
                words.push_back(0);
                node(a.nodes.at(0));
                patch(length, words.size() - length - 1, a.lengthDelta);
                break;
            }
            case ExprArg::Kind::Block: {
                const std::size_t entries = a.thresholds.size();
                words.push_back(a.count.value_or(static_cast<std::uint32_t>(entries)));
                const std::size_t length = words.size();
                words.push_back(0);
                for (std::size_t k = 0; k < entries; ++k) {
                    arg(a.thresholds[k]);
                    const std::size_t skip = words.size();
                    words.push_back(0);
                    node(a.nodes.at(k));
                    patch(skip, words.size() - skip - 1, a.skipDeltas.at(k));
                }
                node(a.nodes.at(entries));
                patch(length, words.size() - length - 1, a.lengthDelta);
                break;
            }
            case ExprArg::Kind::Constant:
                pool.push_back({words.size(), a.floats});
                words.push_back(0);
                break;
        }
    }

    // Behind the root node; d = the constant's byte less the operand word's byte.
    void placePool() {
        for (const ExprPoolEntry& entry : pool) {
            const std::size_t at = words.size();
            for (float f : entry.floats) words.push_back(exprWriterBits(f));
            words[entry.operand] = static_cast<std::uint32_t>(4 * (at - entry.operand));
        }
    }

private:
    void patch(std::size_t at, std::size_t length, std::int32_t delta) {
        words[at] = static_cast<std::uint32_t>(static_cast<std::int64_t>(length) + delta);
    }
};

}  // namespace

ExprArg::ExprArg(ExprNode node) : kind(Kind::Node) { nodes.push_back(std::move(node)); }

ExprArg exprWord(std::uint32_t word) {
    ExprArg a;
    a.word = word;
    return a;
}
ExprArg exprInt(std::int32_t value) { return exprWord(static_cast<std::uint32_t>(value)); }
ExprArg exprFloat(float value) { return exprWord(exprWriterBits(value)); }

ExprArg exprBody(ExprNode body, std::int32_t lengthDelta) {
    ExprArg a;
    a.kind = ExprArg::Kind::Body;
    a.nodes.push_back(std::move(body));
    a.lengthDelta = lengthDelta;
    return a;
}

ExprArg exprBlock(std::vector<ExprEntry> entries, ExprNode fallback, std::int32_t lengthDelta) {
    ExprArg a;
    a.kind = ExprArg::Kind::Block;
    for (ExprEntry& e : entries) {
        a.thresholds.push_back(std::move(e.threshold));
        a.nodes.push_back(std::move(e.branch));
        a.skipDeltas.push_back(e.skipDelta);
    }
    a.nodes.push_back(std::move(fallback));
    a.lengthDelta = lengthDelta;
    return a;
}

ExprArg exprConstant(std::vector<float> floats) {
    ExprArg a;
    a.kind = ExprArg::Kind::Constant;
    a.floats = std::move(floats);
    return a;
}

ExprNode exprRaw(ExprSection section, std::uint32_t op, std::vector<ExprArg> args) {
    ExprNode n;
    n.section = section;
    n.op = op;
    n.args = std::move(args);
    return n;
}

ExprNode exprScalar(ExprScalar op, std::vector<ExprArg> args) {
    return exprRaw(ExprSection::Scalar, static_cast<std::uint32_t>(op), std::move(args));
}
ExprNode exprVector(ExprVector op, std::vector<ExprArg> args) {
    return exprRaw(ExprSection::Vector, static_cast<std::uint32_t>(op), std::move(args));
}
ExprNode exprMatrix(ExprMatrix op, std::vector<ExprArg> args) {
    return exprRaw(ExprSection::Matrix, static_cast<std::uint32_t>(op), std::move(args));
}
ExprNode exprAngle(ExprAngle op, std::vector<ExprArg> args) {
    return exprRaw(ExprSection::Angle, static_cast<std::uint32_t>(op), std::move(args));
}
ExprNode exprStatement(ExprStatement op, std::vector<ExprArg> args) {
    return exprRaw(ExprSection::Statement, static_cast<std::uint32_t>(op), std::move(args));
}
ExprNode exprReference(ExprReference op, std::vector<ExprArg> args) {
    return exprRaw(ExprSection::Reference, static_cast<std::uint32_t>(op), std::move(args));
}

ExprNode exprConst(float value) { return exprScalar(ExprScalar::Constant, {exprFloat(value)}); }
ExprNode exprField(std::uint32_t offset) {
    return exprScalar(ExprScalar::Field, {exprWord(offset)});
}
ExprNode exprVectorConst(float x, float y, float z, float w) {
    return exprVector(ExprVector::Constant, {exprConstant({x, y, z, w})});
}
ExprNode exprMatrixConst(const std::vector<float>& rows) {
    return exprMatrix(ExprMatrix::Constant, {exprConstant(rows)});
}

ExprNode exprNested(std::uint32_t depth, float value) {
    ExprNode n = exprConst(value);
    for (std::uint32_t k = 1; k < depth; ++k) n = exprScalar(ExprScalar::Negate, {std::move(n)});
    return n;
}

std::vector<std::uint32_t> assembleExpr(const ExprNode& root) {
    ExprAssembler a;
    a.node(root);
    a.placePool();
    return std::move(a.words);
}

std::size_t exprNodeWords(const ExprNode& node) {
    ExprAssembler a;
    a.node(node);
    return a.words.size();
}

std::vector<std::uint8_t> exprProgramRecord(const std::vector<std::uint32_t>& words,
                                            std::optional<std::uint32_t> size) {
    const std::uint32_t bytes = static_cast<std::uint32_t>(12 + 4 * words.size());
    const std::uint32_t head[3] = {size.value_or(bytes), 0, 0};
    std::vector<std::uint8_t> out;
    auto put = [&out](std::uint32_t w) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    };
    for (std::uint32_t w : head) put(w);
    for (std::uint32_t w : words) put(w);
    return out;
}

std::string exprCorpusLine(const char* section, const std::vector<float>& values) {
    std::string line = section;
    char text[32];
    for (float v : values) {
        std::snprintf(text, sizeof text, " %.9g", static_cast<double>(v));
        line += text;
    }
    return line + "\n";
}

namespace {

std::vector<std::uint8_t> exprCorpusBytes(const std::vector<std::uint32_t>& words) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return out;
}

// The fuzz target's record: float 0.5 + k at byte 4k.
float exprCorpusField(std::uint32_t offset) { return 0.5f + static_cast<float>(offset / 4); }

const std::vector<float> kExprCorpusZero4(4, 0.0f);
const std::vector<float> kExprCorpusZero16(16, 0.0f);

}  // namespace

std::vector<EffectProgramCorpusFile> effectProgramCorpus() {
    std::vector<EffectProgramCorpusFile> out;
    auto valid = [&](const char* name, const ExprNode& root, std::string payload) {
        out.push_back({name, exprCorpusBytes(assembleExpr(root)), true, std::move(payload)});
    };
    auto damaged = [&](const char* name, std::vector<std::uint32_t> words) {
        out.push_back({name, exprCorpusBytes(words), false, {}});
    };

    // Each valid program is also read in the other five sections; the payload lists every
    // section that accepts the same words.
    valid("scalar_sum", exprScalar(ExprScalar::Add, {exprConst(1.5f), exprConst(2.0f)}),
          exprCorpusLine("scalar", {3.5f}));
    valid("scalar_field_product", exprScalar(ExprScalar::Multiply, {exprField(8), exprConst(2.0f)}),
          exprCorpusLine("scalar", {2.0f * exprCorpusField(8)}));
    // Opcode 28 is also vector opcode 28 (row 0 of M0, zero), with the rest trailing.
    valid("scalar_select",
          exprScalar(ExprScalar::Select,
                     {exprField(0), exprBlock({{exprFloat(1.0f), exprConst(10.0f)},
                                               {exprFloat(2.0f), exprConst(20.0f)}},
                                              exprConst(30.0f))}),
          exprCorpusLine("scalar", {10.0f}) + exprCorpusLine("vector", kExprCorpusZero4));
    // Random with b = 0 is a whatever the draw; the words read as fields outside the record in
    // the vector and matrix sections.
    valid("scalar_random_exact", exprScalar(ExprScalar::Random, {exprFloat(1.0f), exprFloat(0.0f)}),
          exprCorpusLine("scalar", {1.0f}) + exprCorpusLine("vector", kExprCorpusZero4) +
              exprCorpusLine("matrix", kExprCorpusZero16));
    // The field at 48 rotated a quarter turn about z.
    valid("vector_rotation",
          exprVector(ExprVector::Rotate,
                     {exprVector(ExprVector::Field, {exprWord(48)}),
                      exprVectorConst(0.0f, 0.0f, 1.0f, 0.0f),
                      exprAngle(ExprAngle::Constant, {exprFloat(0.0f), exprFloat(1.0f)})}),
          exprCorpusLine("vector", {-exprCorpusField(52), exprCorpusField(48), exprCorpusField(56),
                                    exprCorpusField(60)}));
    valid("matrix_scale",
          exprMatrix(ExprMatrix::Scale, {exprVector(ExprVector::Field, {exprWord(16)})}),
          exprCorpusLine("matrix", {exprCorpusField(16), 0, 0, 0, 0, exprCorpusField(20), 0, 0, 0,
                                    0, exprCorpusField(24), 0, 0, 0, 0, 1}));
    // Scalar op 1 reads the field at 0; reference op 1 is the record's address.
    valid("angle_of_zero", exprAngle(ExprAngle::Angle, {exprConst(0.0f)}),
          exprCorpusLine("scalar", {exprCorpusField(0)}) + exprCorpusLine("angle", {1.0f, 0.0f}) +
              "reference @0\n");
    // Reference op 4 at byte 3 finds an offset far outside the record.
    {
        std::vector<float> registers(48, 0.0f);
        for (int k = 0; k < 4; ++k) registers[16 + 5 * k] = 1.0f;
        valid("statement_identity",
              exprStatement(ExprStatement::SetM0, {exprMatrix(ExprMatrix::Identity)}),
              exprCorpusLine("statement", registers) + "reference 0\n");
    }
    {
        float bits;
        const std::uint32_t eight = 8;
        std::memcpy(&bits, &eight, sizeof bits);
        std::uint32_t field;
        const float value = exprCorpusField(8);
        std::memcpy(&field, &value, sizeof field);
        valid("reference_field", exprReference(ExprReference::Field, {exprWord(8)}),
              exprCorpusLine("scalar", {bits}) + "reference " + std::to_string(field) + "\n");
    }

    damaged("opcode_past_section", {99, 0, 0, 0});
    damaged("operand_past_end", {0});
    damaged(
        "skip_runs_out",
        assembleExpr(exprScalar(ExprScalar::Select,
                                {exprConst(0.0f), exprBlock({{exprFloat(1.0f), exprConst(1.0f), 5}},
                                                            exprConst(2.0f))})));
    damaged("block_runs_out",
            assembleExpr(exprScalar(ExprScalar::Select,
                                    {exprConst(0.0f), exprBlock({}, exprConst(2.0f), 9)})));
    damaged("nine_arguments", [] {
        std::vector<ExprArg> args{exprWord(9)};
        for (int k = 0; k < 10; ++k) args.push_back(exprConst(1.0f));
        return assembleExpr(exprScalar(ExprScalar::Arguments, std::move(args)));
    }());
    damaged("no_wave_terms", assembleExpr(exprScalar(ExprScalar::Waves,
                                                     {exprConst(1.0f), exprFloat(1.0f), exprInt(0),
                                                      exprFloat(1.0f), exprFloat(1.0f)})));
    damaged("nested_too_deep", assembleExpr(exprNested(kExprDepthLimit + 1)));
    damaged("vector_object_call",
            assembleExpr(exprVector(ExprVector::Object,
                                    {exprReference(ExprReference::Address, {exprInt(0)})})));
    damaged("constant_outside", {1, 0x1000, 0, 0, 0, 0});
    return out;
}

}  // namespace z64test
