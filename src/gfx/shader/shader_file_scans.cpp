// The shader file's six best-match scans over its state tables and the technique-table index.
//
// Scores are signed 32-bit with wrapping arithmetic: they are computed on unsigned words and
// compared as signed. Each scan keeps the first of equal scores.
#include <cstring>

#include "gfx/shader/shader_file.h"

namespace mgfx {

namespace shader_file_scan {

using Score = std::uint32_t;

// The caller keeps at + 3 inside the entry. Each byte is widened to an unsigned word first, so a
// top byte of 0x80 or more shifts into bit 31 without touching a sign.
std::uint32_t word(const std::uint8_t* p, std::size_t at) {
    return std::uint32_t{p[at]} | std::uint32_t{p[at + 1]} << 8 | std::uint32_t{p[at + 2]} << 16 |
           std::uint32_t{p[at + 3]} << 24;
}

std::uint16_t half(const std::uint8_t* p, std::size_t at) {
    return static_cast<std::uint16_t>(p[at] | p[at + 1] << 8);
}

// A total that wrapped below zero, such as 0xFFFFFFFA (-6), ranks under 0 here; a plain unsigned
// comparison would make it nearly the worst.
bool less(Score a, Score b) { return static_cast<std::int32_t>(a) < static_cast<std::int32_t>(b); }

// |a - b| of two signed 32-bit values, wrapping.
Score distance(std::uint32_t a, std::uint32_t b) {
    const Score d = a - b;
    return static_cast<std::int32_t>(d) < 0 ? 0u - d : d;
}

// Keeps the entry with the smallest score; a perfect (zero) score stops the scan.
struct Smallest {
    // While index is -1 nothing has been kept and best means nothing, so readers of best test
    // index first.
    std::int32_t index = -1;
    Score best = 0;
    // Answers whether the scan stops.
    bool offer(std::int32_t i, Score score) {
        // The strict comparison keeps the earlier of two equal entries. The answer below depends
        // on the offered score alone, not on whether the entry was kept.
        if (index < 0 || less(score, best)) {
            index = i;
            best = score;
        }
        return score == 0;
    }
};

// Two results: the score is what counts against the entry, spare is what it has beyond the key at
// no cost. findStateEntry0 uses spare only to choose among entries of score 0.
Score table0Score(const S_SHADER_STATE0& key, const std::uint8_t* e, Score& spare) {
    const std::uint32_t flags = word(e, 0);
    const std::uint32_t a = key.flags & 0x77ffu;
    // flags & a is a subset of a, so the subtraction never borrows and leaves just the key bits
    // that the entry lacks.
    const std::uint32_t missing = a - (flags & a);
    // Even with every compared flag missing the sum is 0x777F0080, still positive as a signed
    // score.
    Score score = (missing & 0x80u) + (missing & ~0x80u) * 65536u;
    spare = (flags & ~a) != 0 ? 1 : 0;
    // A shortfall costs 256 a unit, a surplus 16. Flag bit j of the entry moves the surplus of
    // count j to spare, but does not excuse a shortfall.
    for (std::uint32_t j = 0; j < 4; ++j) {
        const std::uint32_t have = word(e, 4 + 4 * j), want = key.counts[j];
        if (have < want)
            score += (want - have) * 256u;
        else if ((flags >> j & 1u) != 0)
            spare += have - want;
        else
            score += (have - want) * 16u;
    }
    const std::uint32_t v5 = word(e, 20), v6 = word(e, 24), v7 = word(e, 28);
    const std::uint32_t v8 = word(e, 32), v9 = word(e, 36), v10 = word(e, 40);
    // With a key v6 of 0, v7 is not compared and the entry's v6 adds only to spare.
    if (key.v6 != 0) {
        if (!(v6 == 5 && key.v6 != 4)) score += distance(v6, key.v6);
        score += distance(v7, key.v7);
    } else {
        spare += distance(v6, 0);
    }
    score += distance(key.v5, v5) * 4096u;
    const auto d = static_cast<std::int32_t>(key.v8), f = static_cast<std::int32_t>(v8);
    // Without flag 0x100 a difference costs the same both ways. With it, an entry value at or
    // above the key's can be spare: key 2 against entry 6 adds 4 to spare and nothing to the
    // score.
    if ((flags & 0x100u) == 0) {
        score += distance(key.v8, v8);
    } else if (f >= 7 && d >= 7 && f != d) {
        score += distance(key.v8, v8);
    } else if (f < d) {
        score += key.v8 - v8;
    } else if ((d & 4) != 0 && f > 7) {
        score += key.v8 - v8;
    } else {
        spare += v8 - key.v8;
    }
    // A key v8 of 0 leaves v9 and v10 out of the match altogether.
    if (key.v8 != 0) {
        score += distance(key.v9, v9) * 4096u;
        if (!(v10 == 5 && key.v10 != 2)) score += distance(key.v10, v10) * 256u;
    }
    return score;
}

Score table2Score(const S_SHADER_STATE2& key, const std::uint8_t* e) {
    const std::uint32_t flags = word(e, 0), a = word(e, 4), b = word(e, 8), c = word(e, 12);
    const std::uint32_t g = key.flags & 0x1Du;
    Score score = (g - (flags & g)) * 65536u;
    // Applies when just one of the two b values is 0, so their sum is the other one: 1 costs 1,
    // anything else 65536. Entry flag 0x4 waives it.
    if ((flags & 0x4u) == 0 && ((key.b == 0) != (b == 0))) score += key.b + b == 1 ? 1u : 65536u;
    // One-way: an entry with 0x20 costs when the key lacks it, while a key with 0x20 accepts an
    // entry without it, as the mask 0x1D above leaves that bit out.
    if ((key.flags & 0x20u) == 0 && (flags & 0x20u) != 0) score += 65536u;
    if (((key.flags ^ flags) & 0xC0u) != 0) score += 16777216u;
    // Both sides reduce to the larger of a + 1 and b, and only a shortage costs: key a 3, b 0
    // needs 4; an entry with a 1, b 3 has 3 and pays 4096.
    const std::uint32_t need = key.a + 1 > key.b ? key.a + 1 : key.b;
    const std::uint32_t have = a + 1 > b ? a + 1 : b;
    if (need > have) score += (need - have) * 4096u;
    if ((flags & 0x1u) == 0) score += distance(a, key.a);
    // A larger entry c is free unless the key's c is 0; then any nonzero c takes the heavy
    // penalty, as does an entry c of 0 under a positive key.
    if (static_cast<std::int32_t>(c) < static_cast<std::int32_t>(key.c))
        score += c == 0 ? 16777216u : (key.c - c) * 65536u;
    else if (key.c == 0 && c != 0)
        score += 16777216u;
    return score;
}

// Drops flags that have no effect without their companions: 0x80 needs 0x20, and 0x10 needs 0x20
// or 0x40. For example 0x1290 is cut to 0x290, loses 0x80 and 0x10, and gains 0x8 from 0x200:
// 0x208.
std::uint32_t normaliseStageFlags(std::uint32_t keyFlags) {
    std::uint32_t f = keyFlags & 0xFFFu;
    if ((f & 0x20u) == 0) f &= ~0x80u;
    if ((f & 0x60u) == 0) f &= ~0x10u;
    if ((f & 0x200u) != 0) f |= 0x8u;
    return f;
}

// f is the key's flag word after normaliseStageFlags; key.flags itself is not read here.
Score table4Score(const S_SHADER_STATE4& key, std::uint32_t f, const std::uint8_t* e) {
    const std::uint32_t flags = word(e, 0), count = word(e, 4);
    const std::uint16_t h = half(e, 10);
    Score score = (f - (flags & f)) * 65536u;
    // If 0x40 is the one flag missing, an entry with 0x100 or 0x20 stands in for it at a cost of 1
    // or 2. This assigns the score, so it must stay ahead of the terms that add to it.
    if (score != 0 && (f & 0x40u) != 0) {
        const std::uint32_t rest = f & ~0x40u;
        if ((flags & rest) == rest && (flags & 0x100u) != 0)
            score = 1;
        else if ((flags & rest) == rest && (flags & 0x20u) != 0)
            score = 2;
    }
    if ((flags & 0x1u) == 0)
        score += distance(count, key.count) * 16u;
    else if (static_cast<std::int32_t>(count) < static_cast<std::int32_t>(key.count))
        score += (key.count - count) * 16u;
    else
        score += count - key.count;
    // Compares bits 5 and 6 in both directions, so a surplus bit costs too; entry flag 0x100
    // leaves only bit 5 in the comparison.
    if ((flags & 0x10u) == 0)
        score += (((f >> 5) ^ (flags >> 5)) & ((flags & 0x100u) != 0 ? 1u : 3u)) * 2097152u;
    if (key.count != 0 && count != 0) {
        // An entry h of 0 costs 16 against a nonzero key h whatever the entry's flags; flags 0x100
        // and 0x2 excuse only a nonzero h that differs.
        if (h == 0) {
            if (key.h != 0) score += 16;
        } else if ((flags & 0x102u) == 0 && h != key.h) {
            score += 4;
        }
        if ((flags & 0x2u) == 0) {
            // A count of n compares n - 1 pairs, up to the 7 that the array holds. The test for a
            // nonzero key.count above keeps the subtraction from wrapping.
            const std::uint32_t pairs = key.count - 1 < 7 ? key.count - 1 : 7;
            for (std::uint32_t p = 0; p < pairs; ++p) {
                const int first = half(e, 12 + 4 * p) - key.pairs[2 * p];
                const int second = half(e, 14 + 4 * p) - key.pairs[2 * p + 1];
                score += static_cast<Score>((first < 0 ? -first : first) +
                                            (second < 0 ? -second : second)) *
                         16u;
            }
        }
    }
    if ((f & 0x20u) != 0 && ((f ^ flags) & 0x80u) != 0) score += 1;
    return score;
}

}  // namespace shader_file_scan

std::int32_t CShaderFile::findStateEntry0(const S_SHADER_STATE0& key, bool& exact) const {
    exact = false;
    std::int32_t best = -1;
    shader_file_scan::Score bestScore = 0, bestSpare = 0;
    bool bestPerfect = false;
    const std::uint32_t n = count(TABLE0);
    for (std::uint32_t i = 0; i < n; ++i) {
        shader_file_scan::Score spare = 0;
        const shader_file_scan::Score score =
            shader_file_scan::table0Score(key, entry(TABLE0, i), spare);
        bool take;
        // exact records that a perfect entry was seen and stays set even if a later negative score
        // takes its place.
        if (score == 0) {
            exact = true;
            // Among perfect entries the smaller spare wins. The first perfect entry must still
            // beat the score held, so it does not displace a negative one.
            take = bestPerfect ? shader_file_scan::less(spare, bestSpare)
                               : (best < 0 || shader_file_scan::less(0, bestScore));
        } else {
            take = best < 0 || shader_file_scan::less(score, bestScore);
        }
        if (!take) continue;
        best = static_cast<std::int32_t>(i);
        bestScore = score;
        bestSpare = spare;
        bestPerfect = score == 0;
        if (bestPerfect && spare == 0) break;
    }
    return best;
}

std::int32_t CShaderFile::findStateEntry1(std::uint32_t key, bool& exact) const {
    exact = false;
    // Only the key is masked. An entry bit outside the mask stays in the XOR and counts as a
    // difference, so such an entry cannot score 0.
    const std::uint32_t m = key & 0xF1FF1u;
    shader_file_scan::Smallest smallest;
    const std::uint32_t n = count(TABLE1);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (smallest.offer(static_cast<std::int32_t>(i),
                           m ^ shader_file_scan::word(entry(TABLE1, i), 0))) {
            exact = true;
            break;
        }
    }
    return smallest.index;
}

std::int32_t CShaderFile::findStateEntry2(const S_SHADER_STATE2& key, bool& exact) const {
    exact = false;
    shader_file_scan::Smallest smallest;
    const std::uint32_t n = count(TABLE2);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (smallest.offer(static_cast<std::int32_t>(i),
                           shader_file_scan::table2Score(key, entry(TABLE2, i)))) {
            exact = true;
            break;
        }
    }
    return smallest.index;
}

std::int32_t CShaderFile::findStateEntry3(const S_SHADER_STATE3& key, bool& exact) const {
    exact = false;
    const std::uint32_t h = key.flags & 0xFu;
    shader_file_scan::Smallest smallest;
    const std::uint32_t n = count(TABLE3);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = entry(TABLE3, i);
        const std::uint32_t flags = shader_file_scan::word(e, 0),
                            word = shader_file_scan::word(e, 4);
        // Missing flags go in above bit 15, out of reach of the nibble masks below, so a wildcard
        // does not hide them.
        std::uint32_t d = (h - (flags & h)) * 65536u + (key.word ^ word);
        if (d == 0) {
            smallest.offer(static_cast<std::int32_t>(i), 0);
            exact = true;
            break;
        }
        std::uint32_t wildcards = 0;
        for (std::uint32_t j = 0; j < 4; ++j) {
            if ((flags >> j & 1u) == 0) continue;
            const std::uint32_t nibble = 0xFu << (4 * j);
            const bool wasSet = (d & nibble) != 0;
            // Only bits set in the entry's own word are forgiven. With flag bit 0, entry word 0x1F
            // and key word 0x57, d is 0x48; nibble 0 clears to give 0x40, and the score is 1 + 4 x
            // 0x40 = 257.
            d &= ~(word & nibble);
            if (wasSet && (d & nibble) == 0) ++wildcards;
        }
        // The scan goes on after a wildcard match, since a later entry that matches without
        // wildcards scores 0 and replaces it.
        if (d == 0) exact = true;
        smallest.offer(static_cast<std::int32_t>(i), wildcards + 4u * d);
    }
    return smallest.index;
}

std::int32_t CShaderFile::findStateEntry4(const S_SHADER_STATE4& key, bool& exact,
                                          std::uint32_t* normalisedFlags) const {
    exact = false;
    const std::uint32_t f = shader_file_scan::normaliseStageFlags(key.flags);
    // Written before the scan, so the caller gets the flags even when the table is empty.
    if (normalisedFlags) *normalisedFlags = f;
    shader_file_scan::Smallest smallest;
    const std::uint32_t n = count(TABLE4);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (smallest.offer(static_cast<std::int32_t>(i),
                           shader_file_scan::table4Score(key, f, entry(TABLE4, i))))
            break;
    }
    // Small costs, such as 4 for a differing h, still count as exact. The index test is needed
    // because best is also 0 when nothing was offered.
    exact = smallest.index >= 0 && static_cast<std::int32_t>(smallest.best) < 16;
    return smallest.index;
}

std::int32_t CShaderFile::findStateEntry5(const S_SHADER_STATE5& key, bool& exact) const {
    exact = false;
    shader_file_scan::Smallest smallest;
    const std::uint32_t n = count(TABLE5);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = entry(TABLE5, i);
        shader_file_scan::Score score = 0;
        for (int b = 0; b < 3; ++b) {
            const int d = static_cast<std::int8_t>(e[b]) - key.k[b];
            // Two signed bytes differ by at most 255, so each difference fills one base-256 digit
            // and an earlier key outranks all later ones: differences 0, 1, 2 give 258.
            score = score * 256u + static_cast<shader_file_scan::Score>(d < 0 ? -d : d);
        }
        if (smallest.offer(static_cast<std::int32_t>(i), score)) {
            exact = true;
            break;
        }
    }
    return smallest.index;
}

const std::uint8_t* CShaderFile::techniqueRecord(std::uint32_t i0, std::uint32_t i1,
                                                 std::uint32_t i2, std::uint32_t i3,
                                                 std::uint32_t i4, std::uint32_t i5,
                                                 std::uint32_t v) const {
    const std::uint32_t techniques = techniqueCount();
    if (techniques == 0) return nullptr;
    // The order must match the Count enum, because k selects both the index and its count.
    const std::uint32_t indices[7] = {i0, i1, i2, i3, i4, i5, v};
    std::uint64_t record = 0;
    for (std::uint32_t k = 0; k < 7; ++k) {
        const std::uint32_t n = count(static_cast<Count>(k));
        const std::uint32_t radix = n == 0 ? 1 : n;
        if (indices[k] >= radix) return nullptr;
        // Mixed-radix numbering with i0 most significant and v varying fastest. An empty table has
        // radix 1 and leaves the number unchanged.
        record = record * radix + indices[k];
    }
    // Each combination owns a run of 8-byte records, one per technique: combination 2 with 2
    // techniques starts 8 x 2 x 2 = 32 bytes into the table.
    return m_partA + headerWord(148) + 8 * record * techniques;
}

}  // namespace mgfx
