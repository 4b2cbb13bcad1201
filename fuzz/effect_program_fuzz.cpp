// Fuzz target of effect expression programs: arbitrary little-endian words go through the
// program check in each of the six sections (and as a program record); every section that
// accepts them is evaluated against fixed contexts — a 64-byte record (float 0.5 + k at byte 4k,
// its slot at 32 leading to a value cell), the value cell alone and no record — with the
// generator seeded and the registers cleared. The payload of an input: one line per accepting
// section with its value against the record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/effect_random.h"
#include "testing/effect_program_writer.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_effect_program {

namespace {

constexpr std::size_t kMaxInput = 1 << 14;
constexpr std::uint32_t kRecordBytes = 64;
constexpr std::uint32_t kSlot = 32;

using z64test::fuzzCheck;

struct ProgramFuzzContexts {
    alignas(16) std::uint8_t record[kRecordBytes];
    float cell = 2.0f;

    ProgramFuzzContexts() {
        for (std::uint32_t k = 0; k < kRecordBytes / 4; ++k) {
            const float f = 0.5f + static_cast<float>(k);
            std::memcpy(record + 4 * k, &f, 4);
        }
    }
    mgfx::S_EXPR_CONTEXT cellContext() const {
        return {reinterpret_cast<const std::uint8_t*>(&cell), 4, nullptr};
    }
};

ProgramFuzzContexts& programFuzzContexts() {
    static ProgramFuzzContexts contexts;
    return contexts;
}

// The record's one pointer slot: byte 32 leads to the value cell.
mgfx::S_EXPR_CONTEXT programFuzzFollow(const mgfx::S_EXPR_CONTEXT& self, std::uint32_t offset) {
    const ProgramFuzzContexts& c = programFuzzContexts();
    if (reinterpret_cast<std::uintptr_t>(self.base) + offset !=
        reinterpret_cast<std::uintptr_t>(c.record + kSlot))
        return {};
    return c.cellContext();
}

std::vector<float> programFuzzRegisters() {
    std::vector<float> out;
    for (const Vector4& v : mgfx::g_effectExprVec) out.insert(out.end(), v.data(), v.data() + 4);
    for (const Matrix4& m : mgfx::g_effectExprMat) out.insert(out.end(), m.m, m.m + 16);
    return out;
}

// One evaluation of the section; the cursor stays inside the words. Answers the payload line.
std::string programFuzzEvaluate(mgfx::EffectExprSection section, const std::uint32_t* words,
                                std::size_t count, const mgfx::S_EXPR_CONTEXT& context) {
    for (Vector4& v : mgfx::g_effectExprVec) v = {};
    for (Matrix4& m : mgfx::g_effectExprMat) m = {};
    mgfx::effectRandomSeed(12345);
    const std::uint32_t* cursor = words;
    std::string line;
    switch (section) {
        case mgfx::EffectExprSection::Scalar:
            line = z64test::exprCorpusLine("scalar", {mgfx::evalScalar(cursor, context)});
            break;
        case mgfx::EffectExprSection::Vector: {
            Vector4 buffer = {};
            const Vector4* v = mgfx::evalVector(cursor, context, &buffer);
            line = z64test::exprCorpusLine("vector", std::vector<float>(v->data(), v->data() + 4));
            break;
        }
        case mgfx::EffectExprSection::Matrix: {
            Matrix4 buffer = {};
            const Matrix4* m = mgfx::evalMatrix(cursor, context, &buffer);
            line = z64test::exprCorpusLine("matrix", std::vector<float>(m->m, m->m + 16));
            break;
        }
        case mgfx::EffectExprSection::Angle: {
            float cosine = 0.0f, sine = 0.0f;
            mgfx::evalAngle(cursor, context, &cosine, &sine);
            line = z64test::exprCorpusLine("angle", {cosine, sine});
            break;
        }
        case mgfx::EffectExprSection::Statement:
            mgfx::execStatement(cursor, context);
            line = z64test::exprCorpusLine("statement", programFuzzRegisters());
            break;
        case mgfx::EffectExprSection::Reference: {
            const std::uintptr_t r = mgfx::evalReference(cursor, context);
            const auto base = reinterpret_cast<std::uintptr_t>(context.base);
            char text[48];
            if (context.base != nullptr && r >= base && r - base <= context.size) {
                std::snprintf(text, sizeof text, "reference @%zu\n",
                              static_cast<std::size_t>(r - base));
            } else {
                std::snprintf(text, sizeof text, "reference %zu\n", static_cast<std::size_t>(r));
            }
            line = text;
            break;
        }
    }
    fuzzCheck(cursor > words && cursor <= words + count);
    return line;
}

bool programFuzzRun(const std::uint8_t* data, std::size_t size, std::string* out) {
    std::vector<std::uint32_t> words(size / 4);
    if (!words.empty()) std::memcpy(words.data(), data, 4 * words.size());
    // The same words as a program record.
    std::vector<std::uint32_t> record(3 + words.size(), 0);
    record[0] = static_cast<std::uint32_t>(12 + 4 * words.size());
    if (!words.empty()) std::memcpy(record.data() + 3, words.data(), 4 * words.size());
    mgfx::beginProgram();
    ProgramFuzzContexts& c = programFuzzContexts();
    const mgfx::S_EXPR_CONTEXT contexts[] = {
        {c.record, kRecordBytes, programFuzzFollow},
        c.cellContext(),
        {},
    };
    bool any = false;
    for (std::uint32_t k = 0; k < mgfx::kEffectExprSectionCount; ++k) {
        const auto section = static_cast<mgfx::EffectExprSection>(k);
        const bool ok = mgfx::checkEffectProgram(words.data(), words.size(), section);
        fuzzCheck(ok == mgfx::checkEffectProgramRecord(
                            reinterpret_cast<const std::uint8_t*>(record.data()), 4 * record.size(),
                            section));
        if (!ok) continue;
        any = true;
        for (const mgfx::S_EXPR_CONTEXT& context : contexts) {
            const std::string line =
                programFuzzEvaluate(section, words.data(), words.size(), context);
            if (out != nullptr && &context == &contexts[0]) *out += line;
        }
    }
    return any;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(effect_program)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    programFuzzRun(data, size, nullptr);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    std::string text;
    if (!programFuzzRun(data, size, &text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_effect_program
