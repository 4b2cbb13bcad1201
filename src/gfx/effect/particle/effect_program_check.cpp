// The program check: walks a program node by node exactly as the evaluator reads it and accepts
// it only when everything the evaluator will touch lies inside the program's words.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gfx/effect/particle/effect_program.h"

namespace mgfx {

namespace {

// Operand grammar of every opcode, read left to right:
//   w  an inline word (float, integer, offset)
//   s v m a t r  a child node of that section
//   K  an inline constant of the section (vector 16, matrix 64 bytes) at the operand word's
//      address plus the operand (a multiple of 4, wholly inside the program)
//   6  n (at most 8), then n scalars           S  n, then max(n, 1) scalars
//   P  n, a scalar, then max(n, 1) words       L  n, then 2n words
//   Q  n, a word, 5n words, a word             W  n, then max(n, 1) times (vector, word)
//   X  n, then max(n, 1) times (vector, scalar)
//   C  L, then a scalar body inside L words
//   B  block select with word thresholds       b  block select with scalar thresholds
//   #  a word that is at least 1 (signed)      !  refused
// clang-format off
constexpr const char* kExprCheckScalar[48] = {
    "w",   "w",     "ww",      "sww", "sww", "ss", "6s", "s",       //  0
    "ss",  "sw",    "ss",      "sw",  "ss",  "ss", "sw", "ss",      //  8
    "S",   "S",     "s",       "s",   "P",   "s",  "s",  "s",       // 16
    "s",   "s",     "s",       "sC",  "sB",  "sb", "sL", "sQ",      // 24
    "www", "wwwww", "wwwwwww", "ss",  "sw",  "ss", "sw", "v",       // 32
    "v",   "vv",    "vv",      "vv",  "ts",  "ws", "sw#ww", "ws",   // 40
};
constexpr const char* kExprCheckVector[40] = {
    "v",  "K",   "w",  "v",    "vv",   "vv",   "W",    "X",         //  0
    "vs", "vw",  "vv", "vm",   "vv",   "vvv",  "vv",   "vvv",       //  8
    "vv", "vva", "vvva", "sssw", "aasw", "assw", "sB", "sb",        // 16
    "",   "",    "",   "",     "",     "",     "",     "",          // 24
    "",   "",    "",   "",     "tv",   "wv",   "!",    "wv",        // 32
};
constexpr const char* kExprCheckMatrix[20] = {
    "m",  "K",  "w",  "",    "mm", "mv", "mva", "mv",               //  0
    "v",  "va", "m",  "m",   "vvvv", "sB", "sb", "",                //  8
    "",   "tm", "wm", "wm",                                         // 16
};
// clang-format on
constexpr const char* kExprCheckAngle[4] = {"ww", "s", "vv", "vv"};
constexpr const char* kExprCheckStatement[6] = {"v", "v", "v", "v", "m", "m"};
constexpr const char* kExprCheckReference[5] = {"w", "w", "wr", "wr", "w"};
constexpr const char* const* kExprCheckGrammar[kEffectExprSectionCount] = {
    kExprCheckScalar, kExprCheckVector,    kExprCheckMatrix,
    kExprCheckAngle,  kExprCheckStatement, kExprCheckReference,
};

class ExprProgramWalk {
public:
    ExprProgramWalk(const std::uint32_t* words, std::size_t count)
        : m_words(words), m_count(count) {}

    // One node at 'pos' that ends at or before 'limit'; pos moves past it.
    bool node(EffectExprSection section, std::size_t& pos, std::size_t limit,
              std::uint32_t depth) const {
        const auto index = static_cast<std::uint32_t>(section);
        std::uint32_t op;
        if (depth > kEffectExprMaxDepth || !word(pos, limit, op)) return false;
        if (op >= kEffectExprSectionSizes[index]) return false;
        for (const char* g = kExprCheckGrammar[index][op]; *g != '\0'; ++g) {
            if (!part(*g, section, pos, limit, depth)) return false;
        }
        return true;
    }

private:
    bool word(std::size_t& pos, std::size_t limit, std::uint32_t& value) const {
        if (pos >= limit) return false;
        value = m_words[pos++];
        return true;
    }
    bool words(std::size_t& pos, std::size_t limit, std::uint64_t n) const {
        if (n > limit - pos) return false;
        pos += static_cast<std::size_t>(n);
        return true;
    }
    bool child(char kind, std::size_t& pos, std::size_t limit, std::uint32_t depth) const {
        return node(sectionOf(kind), pos, limit, depth + 1);
    }
    static EffectExprSection sectionOf(char kind) {
        switch (kind) {
            case 's':
                return EffectExprSection::Scalar;
            case 'v':
                return EffectExprSection::Vector;
            case 'm':
                return EffectExprSection::Matrix;
            case 'a':
                return EffectExprSection::Angle;
            case 't':
                return EffectExprSection::Statement;
            default:
                return EffectExprSection::Reference;
        }
    }

    bool part(char g, EffectExprSection section, std::size_t& pos, std::size_t limit,
              std::uint32_t depth) const {
        std::uint32_t n = 0;
        switch (g) {
            case 'w':
                return word(pos, limit, n);
            case 's':
            case 'v':
            case 'm':
            case 'a':
            case 't':
            case 'r':
                return child(g, pos, limit, depth);
            case '#':
                return word(pos, limit, n) && static_cast<std::int32_t>(n) >= 1;
            case 'K':
                return constant(section, pos, limit);
            case '6':
                if (!word(pos, limit, n) || n > 8) return false;
                for (std::uint32_t k = 0; k < n; ++k)
                    if (!child('s', pos, limit, depth)) return false;
                return true;
            case 'S':
                if (!word(pos, limit, n)) return false;
                for (std::uint32_t k = 0; k < (n > 1 ? n : 1); ++k)
                    if (!child('s', pos, limit, depth)) return false;
                return true;
            case 'P':
                return word(pos, limit, n) && child('s', pos, limit, depth) &&
                       words(pos, limit, n > 1 ? n : 1);
            case 'L':
                return word(pos, limit, n) && words(pos, limit, 2 * std::uint64_t{n});
            case 'Q':
                return word(pos, limit, n) && words(pos, limit, 5 * std::uint64_t{n} + 2);
            case 'W':
            case 'X':
                if (!word(pos, limit, n)) return false;
                for (std::uint32_t k = 0; k < (n > 1 ? n : 1); ++k) {
                    std::uint32_t weight;
                    if (!child('v', pos, limit, depth)) return false;
                    if (!(g == 'W' ? word(pos, limit, weight) : child('s', pos, limit, depth)))
                        return false;
                }
                return true;
            case 'C':
                return conditional(pos, limit, depth);
            case 'B':
            case 'b':
                return select(section, g == 'b', pos, limit, depth);
            default:
                return false;
        }
    }

    // The operand word d; the constant lies at the operand's byte plus d.
    bool constant(EffectExprSection section, std::size_t& pos, std::size_t limit) const {
        const std::size_t at = pos;
        std::uint32_t d;
        if (!word(pos, limit, d)) return false;
        const std::int64_t bytes = section == EffectExprSection::Matrix ? 64 : 16;
        const std::int64_t target =
            4 * static_cast<std::int64_t>(at) + static_cast<std::int32_t>(d);
        return target >= 0 && target % 4 == 0 &&
               target + bytes <= 4 * static_cast<std::int64_t>(m_count);
    }

    bool span(std::size_t& pos, std::size_t limit, std::size_t& end) const {
        std::uint32_t length;
        if (!word(pos, limit, length) || length > limit - pos) return false;
        end = pos + length;
        return true;
    }

    bool conditional(std::size_t& pos, std::size_t limit, std::uint32_t depth) const {
        std::size_t end;
        if (!span(pos, limit, end)) return false;
        std::size_t body = pos;
        if (!child('s', body, end, depth)) return false;
        pos = end;
        return true;
    }

    bool select(EffectExprSection section, bool nodeThresholds, std::size_t& pos, std::size_t limit,
                std::uint32_t depth) const {
        std::uint32_t count;
        std::size_t end;
        if (!word(pos, limit, count) || !span(pos, limit, end)) return false;
        std::size_t entry = pos;
        std::uint32_t value;
        for (std::uint32_t k = 0; k < count; ++k) {
            const bool threshold =
                nodeThresholds ? child('s', entry, end, depth) : word(entry, end, value);
            if (!threshold || !word(entry, end, value) || value > end - entry) return false;
            std::size_t branch = entry;
            if (!node(section, branch, entry + value, depth + 1)) return false;
            entry += value;
        }
        if (!node(section, entry, end, depth + 1)) return false;
        pos = end;
        return true;
    }

    const std::uint32_t* m_words;
    std::size_t m_count;
};

}  // namespace

bool checkEffectProgram(const std::uint32_t* program, std::size_t words,
                        EffectExprSection section) {
    if (program == nullptr || static_cast<std::uint32_t>(section) >= kEffectExprSectionCount)
        return false;
    std::size_t pos = 0;
    return ExprProgramWalk(program, words).node(section, pos, words, 1);
}

bool checkEffectProgramRecord(const std::uint8_t* record, std::size_t available,
                              EffectExprSection section) {
    if (record == nullptr || reinterpret_cast<std::uintptr_t>(record) % 4 != 0) return false;
    if (available < kEffectProgramRecordHeadBytes + 4) return false;
    std::uint32_t size;
    std::memcpy(&size, record, sizeof size);
    if (size < kEffectProgramRecordHeadBytes + 4 || size > available) return false;
    return checkEffectProgram(effectProgramWords(record),
                              (size - kEffectProgramRecordHeadBytes) / 4, section);
}

}  // namespace mgfx
