// Writers of the game's coded formats: LZ compressor, gamma and rank blocks, coded files.
#include "testing/codec_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "system/files/data/codec.h"

namespace z64test {
namespace {

// Encodes bytes into the game's coded formats along two paths that both end in the codec's
// envelope. codedFile goes through lzCompress, where lzTokens splits the input into op, literal
// and extra streams and lzContainer gamma-codes the ops and packs all three. systemImage skips the
// LZ step and gamma-codes a rank block instead. ScopedDefaultHeap stands apart from both and swaps
// the engine's default heap for as long as it lives.
constexpr std::uint32_t kWindow = 2046;
constexpr std::uint32_t kMaxMatch = 64;
// 14 + 255, the longest run whose remainder fits token 7's extra byte.
constexpr std::uint32_t kMaxRun = 269;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Rounds up to a multiple of 16: 16 stays 16 and 17 becomes 32.
std::uint32_t round16(std::uint32_t n) { return (n + 15) & ~15u; }

// The defaults describe a plain literal. Its gain of -1 lets a copy that merely breaks even, with
// gain 0, win over it.
struct Choice {
    std::uint8_t token = 1;
    int gain = -1;
    std::uint32_t length = 1;
    std::uint32_t field = 0;  // d for token 2, f for tokens 3 to 5
};

// The best token at position p: distances scanned from the farthest, strictly better gains win,
// and a measured match skips the distances inside it.
Choice chooseToken(std::span<const std::uint8_t> in, std::size_t p,
                   const std::vector<std::uint32_t>& candidates) {
    Choice best;
    std::uint32_t limit = kWindow;
    // The candidates come nearest first, so the reverse walk starts at the farthest.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const std::uint32_t d = *it;
        if (d > limit) continue;
        if (d <= 7) {
            // Copies one byte from 1 to 7 back. Distance 1 gains 4 bits, 2 and 3 gain 2, and 4 to
            // 7 gain 0.
            const int gain = 5 - lzCodeLength(d);
            if (gain > best.gain) best = {2, gain, 1, d};
        }
        if (d < 2) continue;
        // The count starts at 1 because every candidate already holds the same byte as p. The k <
        // d test below keeps a match from running into its own output, so f is at least 1.
        std::uint32_t k = 1;
        while (k < kMaxMatch && k < d && p + k < in.size() && in[p + k] == in[p - d + k]) ++k;
        if (k < 2) continue;
        // Stores the distance less the length: d = 100 with k = 10 gives f = 91, and d comes back
        // as f + k - 1.
        const std::uint32_t f = d - k + 1;
        const int lengthCost = lzCodeLength(k - 1);
        Choice candidate;
        // Code lengths under 10 mean f up to 31. From 32 to 255 token 4 is used, whose 13 bits are
        // its own 5-bit code plus a raw byte for f; with f = 91 and k = 10 the gain is 80 - 7 - 13
        // = 60.
        if (f <= 255 && lzCodeLength(f) < 10) {
            candidate = {3, static_cast<int>(8 * k) - lengthCost - lzCodeLength(f) - 3, k, f};
        } else if (f <= 255) {
            candidate = {4, static_cast<int>(8 * k) - lengthCost - 13, k, f};
        } else if (k >= 3) {
            candidate = {5, static_cast<int>(8 * k) - lengthCost - lzCodeLength(f / 256) - 13, k,
                         f};
        }
        // A two-byte match with f above 255 got no token and is dropped here, yet it still lowers
        // the limit below.
        if (candidate.token != 1 && candidate.gain > best.gain) best = candidate;
        // Equals d - k, so after d = 100 with k = 10 the distances 91 to 99 are skipped.
        limit = f - 1;
    }
    return best;
}

// Emits a literal run: 9 to 13 as token 6, 14 to 269 as token 7, shorter as single tokens 1.
void emitRun(LzStreams& out, std::uint32_t run) {
    if (run >= 14) {
        out.ops.push_back(7);
        out.extras.push_back(static_cast<std::uint8_t>(run - 14));
    } else if (run >= 9) {
        out.ops.push_back(6);
        // Runs of 9 to 13 become operands 1 to 5.
        out.ops.push_back(static_cast<std::uint8_t>(run - 8));
    } else {
        // A run of 0 adds nothing, so callers need not test for it.
        out.ops.insert(out.ops.end(), run, 1);
    }
}

}  // namespace

// Mirrors gammaBlock with base 1: a value of n bits costs n - 1 zeros plus its n bits, so 1 costs
// 1 bit and 9 costs 7.
int lzCodeLength(std::uint32_t value) {
    return value == 0 ? 9 : 2 * (static_cast<int>(std::bit_width(value)) - 1) + 1;
}

LzStreams lzTokens(std::span<const std::uint8_t> in) {
    LzStreams out;
    // Earlier positions of each byte value, nearest first.
    std::array<std::int64_t, 256> head;
    head.fill(-1);
    std::vector<std::int64_t> previous(in.size(), -1);
    // Positions must go in ascending order, or the chains would no longer run from nearest to
    // farthest.
    auto insert = [&](std::size_t q) {
        previous[q] = head[in[q]];
        head[in[q]] = static_cast<std::int64_t>(q);
    };
    std::vector<std::uint32_t> candidates;
    std::uint32_t run = 0;
    std::size_t p = 0;
    while (p < in.size()) {
        candidates.clear();
        // Positions only fall along a chain, so the walk can stop at the first one outside the
        // window.
        for (std::int64_t q = head[in[p]]; q >= 0 && p - static_cast<std::size_t>(q) <= kWindow;
             q = previous[static_cast<std::size_t>(q)])
            candidates.push_back(static_cast<std::uint32_t>(p - static_cast<std::size_t>(q)));
        const Choice c = chooseToken(in, p, candidates);
        if (c.token == 1) {
            // The byte is stored at once but its op waits until the run ends, when the run's
            // length decides the token.
            out.literals.push_back(in[p]);
            if (++run == kMaxRun) {
                emitRun(out, run);
                run = 0;
            }
        } else {
            // The pending run goes out before the copy token, so the ops keep the order of the
            // input.
            emitRun(out, run);
            run = 0;
            const auto lengthOperand = static_cast<std::uint8_t>(c.length - 1);
            switch (c.token) {
                case 2:
                    out.ops.insert(out.ops.end(), {2, static_cast<std::uint8_t>(c.field)});
                    break;
                case 3:
                    out.ops.insert(out.ops.end(),
                                   {3, static_cast<std::uint8_t>(c.field), lengthOperand});
                    break;
                case 4:
                    out.ops.insert(out.ops.end(), {4, lengthOperand});
                    out.literals.push_back(static_cast<std::uint8_t>(c.field));
                    break;
                default:
                    out.ops.insert(out.ops.end(),
                                   {5, static_cast<std::uint8_t>(c.field / 256), lengthOperand});
                    out.literals.push_back(static_cast<std::uint8_t>(c.field % 256));
                    break;
            }
        }
        // Every covered position is entered, so later matches may start inside this one. Doing it
        // after the choice keeps p from being its own candidate at distance 0.
        for (std::uint32_t k = 0; k < c.length; ++k) insert(p + k);
        p += c.length;
    }
    // A run still open at the end stays as single literal tokens.
    out.ops.insert(out.ops.end(), run, 1);
    return out;
}

std::vector<std::uint8_t> lzContainer(const LzStreams& streams, std::uint32_t decodedSize) {
    // Base 1 gives token 1, the plain literal, the shortest code of a single bit.
    const std::vector<std::uint8_t> ops = gammaBlock(streams.ops, 1);
    std::vector<std::uint8_t> out;
    put32(out, decodedSize);
    for (const std::vector<std::uint8_t>* block : {&ops, &streams.literals, &streams.extras}) {
        put32(out, static_cast<std::uint32_t>(block->size()));
        out.insert(out.end(), block->begin(), block->end());
    }
    return out;
}

// Empty input still gives a 20-byte container: the decoded size, three block sizes and the op
// block's zero count.
std::vector<std::uint8_t> lzCompress(std::span<const std::uint8_t> input) {
    return lzContainer(lzTokens(input), static_cast<std::uint32_t>(input.size()));
}

std::vector<std::uint8_t> gammaBlock(std::span<const std::uint8_t> symbols, std::uint8_t base) {
    std::vector<std::uint8_t> out;
    put32(out, static_cast<std::uint32_t>(symbols.size()));
    std::uint32_t acc = 0;
    int bits = 0;
    auto put = [&](std::uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = acc << 1 | (value >> i & 1u);
            if (++bits == 8) {
                out.push_back(static_cast<std::uint8_t>(acc));
                acc = 0;
                bits = 0;
            }
        }
    };
    for (std::uint8_t x : symbols) {
        // The cast wraps to 8 bits, so exactly one symbol maps to 0: 255 with base 0, or 0 with
        // base 1.
        const std::uint32_t v = static_cast<std::uint8_t>(x - base + 1);
        if (v == 0) {
            // Eight zeros cannot be mistaken for another code, since values up to 255 have at most
            // seven in front. For comparison, 5 is written as 00 101.
            put(0, 8);
        } else {
            const int n = std::bit_width(v);
            put(0, n - 1);
            put(v, n);
        }
    }
    while (bits != 0) put(1, 1);
    return out;
}

std::vector<std::uint8_t> rankBlock(std::span<const std::uint8_t> data) {
    std::array<std::uint32_t, 256> counts{};
    for (std::uint8_t b : data) ++counts[b];
    std::vector<std::uint8_t> table;
    // Collecting from 255 downwards makes the stable sort leave the higher byte first among equal
    // counts.
    for (int v = 255; v >= 0; --v)
        if (counts[v]) table.push_back(static_cast<std::uint8_t>(v));
    std::stable_sort(table.begin(), table.end(),
                     [&](std::uint8_t x, std::uint8_t y) { return counts[x] > counts[y]; });
    // Empty data still gets a table of one entry.
    if (table.empty()) table.push_back(0);
    std::array<std::uint8_t, 256> rank{};
    for (std::size_t r = 0; r < table.size(); ++r) rank[table[r]] = static_cast<std::uint8_t>(r);
    std::vector<std::uint8_t> out(1 + table.size());
    out[0] = static_cast<std::uint8_t>(table.size());
    std::copy(table.begin(), table.end(), out.begin() + 1);
    put32(out, static_cast<std::uint32_t>(data.size()));
    // The bytes 5, 7, 7 give the table 7, 5 and the ranks 1, 0, 0.
    for (std::uint8_t b : data) out.push_back(rank[b]);
    return out;
}

std::vector<std::uint8_t> codedFile(std::span<const std::uint8_t> data, CodedHeader header,
                                    std::uint32_t seed) {
    std::vector<std::uint8_t> body = lzCompress(data);
    const auto payload = static_cast<std::uint32_t>(body.size());
    // The payload size is taken before this resize, because the envelope needs both the real size
    // and the padded one. A payload of 20 bytes gives a body of 48.
    body.resize(round16(payload) + 16);
    const bool headered = header != CodedHeader::None;
    vantor::sealEnvelope(body.data(), payload, static_cast<std::uint32_t>(body.size()), seed,
                         headered);
    if (!headered) return body;
    std::vector<std::uint8_t> out;
    put32(out, header == CodedHeader::Version1 ? 1 : 2);
    put32(out, static_cast<std::uint32_t>(data.size()));
    put32(out, 0);
    put32(out, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<std::uint8_t> systemImage(std::span<const std::uint8_t> data, std::uint32_t length,
                                      std::uint32_t seed) {
    std::size_t used = data.size();
    while (used > 0 && data[used - 1] == 0) --used;
    // The rank block records the trimmed length, not data.size(). With base 0 the most frequent
    // byte has rank 0 and costs one bit.
    const std::vector<std::uint8_t> coded = gammaBlock(rankBlock(data.first(used)), 0);
    const auto payload = static_cast<std::uint32_t>(coded.size());
    // Same room as in codedFile: the rounded payload plus 16 bytes.
    if (round16(payload) + 16 > length) return {};
    std::vector<std::uint8_t> image(length, 0);
    std::copy(coded.begin(), coded.end(), image.begin());
    vantor::sealEnvelope(image.data(), payload, length, seed, false);
    return image;
}

void ScopedDefaultHeap::FreeBlock::operator()(void* p) const { std::free(p); }

// The previous heap is read in the initializer, before the body replaces it.
ScopedDefaultHeap::ScopedDefaultHeap(std::size_t bytes)
    : m_block(std::malloc(bytes)), m_previous(vantor::heapForType(vantor::HEAP_DEFAULT)) {
    if (m_block) m_heap.setupHeap(m_block.get(), bytes, 16);
    vantor::setHeapForType(vantor::HEAP_DEFAULT, &m_heap);
}

ScopedDefaultHeap::~ScopedDefaultHeap() {
    // The old heap returns before this one is released, so the default never points at a released
    // heap. Nested scopes must end in reverse order. The memory itself goes last, as m_block is
    // declared before m_heap.
    vantor::setHeapForType(vantor::HEAP_DEFAULT, m_previous);
    m_heap.releaseHeap();
}

}  // namespace z64test
