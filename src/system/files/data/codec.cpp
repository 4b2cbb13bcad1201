// The game's data codec: gamma code, LZ container, rank stage, scramble envelope, byte order.
#include "system/files/data/codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/memory/memory_allocator.h"
#include "system/mgfx/system.h"

namespace vantor {
namespace {

constexpr std::uint32_t kHeaderBytes = 16;
constexpr std::uint32_t kTrailerBytes = 12;  // check word, check word, seed word
constexpr std::uint32_t kBlockBytes = 2048;
constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint32_t kSeedTries = 16;
constexpr std::uint64_t kMaxResult =
    static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

// Scramble keys, fixed for the format.
constexpr std::uint32_t kOuterBlockKey = 0x5A17C3E9u;
constexpr std::uint32_t kInnerBlockKey = 0x2C6B8D41u;
constexpr std::uint32_t kWordKey = 0x7F4A7C15u;
constexpr std::uint32_t kStreamKeyA = 0x9E3779B9u;
constexpr std::uint32_t kStreamKeyB = 0x85EBCA6Bu;
constexpr std::uint32_t kCheckKeyA = 0x3C6EF372u;
constexpr std::uint32_t kCheckKeyB = 0xA54FF53Au;

std::uint32_t load32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void store32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

bool startsWithHeaderWord(const std::uint8_t* p, std::uint32_t size) {
    if (size < 4) return false;
    const std::uint32_t word = load32(p);
    return word == 1 || word == 2;
}

// A temporary block from the default heap (tag 45), returned on scope exit.
class TempBlock {
public:
    explicit TempBlock(std::uint64_t size) : m_heap(heapForType(HEAP_DEFAULT)) {
        if (m_heap && size <= std::numeric_limits<std::uint32_t>::max())
            m_data = static_cast<std::uint8_t*>(
                m_heap->allocate(size ? static_cast<std::size_t>(size) : 1, &kObjectAllocInfo));
    }
    ~TempBlock() {
        if (m_data) m_heap->free(m_data);
    }
    TempBlock(const TempBlock&) = delete;
    TempBlock& operator=(const TempBlock&) = delete;
    std::uint8_t* get() const { return m_data; }

private:
    mgfx::IMemoryAllocator* m_heap;
    std::uint8_t* m_data = nullptr;
};

// ---- Bit streams and the gamma code ----

class BitWriter {
public:
    BitWriter(std::uint8_t* out, std::uint64_t capacity) : m_out(out), m_capacity(capacity) {}
    void put(std::uint32_t value, unsigned bits) {
        while (bits-- > 0) {
            m_byte = static_cast<std::uint8_t>(m_byte << 1 | (value >> bits & 1u));
            if (++m_bits == 8) flush();
        }
    }
    // Fills the last byte with 1 bits; answers the byte count (may exceed the capacity).
    std::uint64_t close() {
        while (m_bits != 0) put(1, 1);
        return m_size;
    }
    bool overflowed() const { return m_size > m_capacity; }

private:
    void flush() {
        if (m_size < m_capacity) m_out[m_size] = m_byte;
        ++m_size;
        m_byte = 0;
        m_bits = 0;
    }
    std::uint8_t* m_out;
    std::uint64_t m_capacity;
    std::uint64_t m_size = 0;
    std::uint8_t m_byte = 0;
    unsigned m_bits = 0;
};

void putSymbol(BitWriter& writer, std::uint8_t x, std::uint8_t base) {
    const auto v = static_cast<std::uint8_t>(x - base + 1);
    if (v == 0) {
        writer.put(0, 8);
        return;
    }
    const auto n = static_cast<unsigned>(std::bit_width(v));
    writer.put(0, n - 1);
    writer.put(v, n);
}

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

// The codes that fit whole in the next kPeekBits bits of a stream, for each value of those
// bits: up to six values v (bytes 0-5), their count (byte 6) and the bits they take (byte 7).
// A count of 0 means the first code is longer.
constexpr unsigned kPeekBits = 12;
constexpr unsigned kPeekSymbols = 6;

constexpr std::array<std::uint64_t, 1u << kPeekBits> makePeekTable() {
    std::array<std::uint64_t, 1u << kPeekBits> table{};
    for (std::uint32_t index = 0; index < table.size(); ++index) {
        auto bitAt = [index](unsigned k) { return index >> (kPeekBits - 1 - k) & 1u; };
        unsigned pos = 0;
        unsigned n = 0;
        std::uint64_t entry = 0;
        while (n < kPeekSymbols) {
            unsigned zeros = 0;
            while (zeros < 8 && pos + zeros < kPeekBits && bitAt(pos + zeros) == 0) ++zeros;
            const unsigned length = zeros == 8 ? 8 : 2 * zeros + 1;
            if (pos + length > kPeekBits) break;
            std::uint32_t v = 0;
            if (zeros < 8)
                for (unsigned k = 0; k < length; ++k) v = v << 1 | bitAt(pos + k);
            entry |= std::uint64_t{v} << (8 * n);
            pos += length;
            ++n;
        }
        table[index] = entry | std::uint64_t{n} << 48 | std::uint64_t{pos} << 56;
    }
    return table;
}

constexpr auto kPeekTable = makePeekTable();

// Adds 'offset' to each byte of a word, without carries between bytes.
std::uint64_t addToBytes(std::uint64_t word, std::uint8_t offset) {
    const std::uint64_t add = 0x0101010101010101u * offset;
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    return ((word & kLow7) + (add & kLow7)) ^ ((word ^ add) & ~kLow7);
}

// Decodes count symbols from bytes; false when the bits run out first.
// While eight bytes can be read at the bit position, one 64-bit load holds at least 57 bits of
// the stream: three steps of at most 15 bits each come from it. A step takes every code that
// fits the next kPeekBits bits from the peek table, or else one longer code by its zero run (an
// escape's value bits read 0 there, so every code is v = its top 'length' bits). The tail goes
// bit by bit.
bool decodeSymbols(const std::uint8_t* bytes, std::uint32_t size, std::uint8_t* out,
                   std::uint32_t count, std::uint8_t base) {
    const auto offset = static_cast<std::uint8_t>(base - 1);
    std::uint64_t pos = 0;
    std::uint32_t i = 0;
    if (size >= 8) {
        const std::uint64_t lastLoad = std::uint64_t{size} - 8;
        auto step = [&](std::uint64_t& w) -> unsigned {
            const std::uint64_t entry = kPeekTable[w >> (64 - kPeekBits)];
            if (entry >> 48 & 0xFF) {
                const std::uint64_t values =
                    offset ? addToBytes(entry & 0xFFFFFFFFFFFFu, offset) : entry & 0xFFFFFFFFFFFFu;
                std::memcpy(out + i, &values, 8);  // little-endian: value 0 first
                i += static_cast<std::uint32_t>(entry >> 48 & 0xFF);
                const auto length = static_cast<unsigned>(entry >> 56);
                w <<= length;
                return length;
            }
            // Bit 0 lies past the bits in use: it only spares the count its zero case.
            const auto zeros = static_cast<unsigned>(std::countl_zero(w | 1));
            const unsigned length = zeros >= 8 ? 8 : 2 * zeros + 1;
            out[i++] = static_cast<std::uint8_t>((w >> (64 - length)) + offset);
            w <<= length;
            return length;
        };
        // Three steps give at most 18 values; the last 8-byte store ends within count.
        constexpr std::uint32_t kRoom = 3 * kPeekSymbols + 8;
        if constexpr (std::endian::native == std::endian::little) {
            while (count - i >= kRoom && (pos >> 3) <= lastLoad) {
                std::uint64_t w = load64(bytes + (pos >> 3)) << (pos & 7);
                unsigned used = step(w);
                used += step(w);
                used += step(w);
                pos += used;
            }
        }
    }
    const std::uint64_t total = std::uint64_t{size} * 8;
    auto bit = [&]() -> int {
        if (pos >= total) return -1;
        const int b = bytes[pos >> 3] >> (7 - (pos & 7)) & 1;
        ++pos;
        return b;
    };
    for (; i < count; ++i) {
        unsigned zeros = 0;
        int b;
        while ((b = bit()) == 0 && ++zeros < 8) {
        }
        if (zeros == 8) {
            out[i] = offset;
            continue;
        }
        if (b < 0) return false;
        std::uint32_t v = 1;
        for (unsigned k = 0; k < zeros; ++k) {
            if ((b = bit()) < 0) return false;
            v = v << 1 | static_cast<std::uint32_t>(b);
        }
        out[i] = static_cast<std::uint8_t>(v + offset);
    }
    return true;
}

// gammaEncode with the block limited to 'limit' bytes.
std::int32_t encodeGamma(std::uint8_t* buffer, std::uint32_t count, std::uint32_t capacity,
                         std::uint32_t limit, std::uint8_t base) {
    limit = std::min(limit, capacity);
    if (!buffer || count > capacity || limit < 4) return kCodecFailed;
    const std::uint64_t worst = 4 + (std::uint64_t{count} * 15 + 7) / 8;
    const std::uint64_t room = std::min<std::uint64_t>(worst, limit);
    TempBlock temp(room);
    if (!temp.get()) return kCodecFailed;
    BitWriter writer(temp.get() + 4, room - 4);
    for (std::uint32_t i = 0; i < count; ++i) putSymbol(writer, buffer[i], base);
    const std::uint64_t size = 4 + writer.close();
    if (writer.overflowed() || size > kMaxResult) return kCodecFailed;
    store32(temp.get(), count);
    std::memcpy(buffer, temp.get(), size);
    if (count > size) std::memset(buffer + size, 0, count - size);
    return static_cast<std::int32_t>(size);
}

// ---- LZ container ----

// One block of the container, read front to back.
struct BlockReader {
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t pos = 0;
    bool take(std::uint8_t& out) {
        if (pos >= size) return false;
        out = data[pos++];
        return true;
    }
};

class LzRunner {
public:
    LzRunner(std::uint8_t* out, std::uint32_t size) : m_out(out), m_size(size) {}
    bool copy(std::uint32_t distance, std::uint32_t length) {
        if (distance == 0 || distance > m_pos || length > m_size - m_pos) return false;
        for (std::uint32_t k = 0; k < length; ++k, ++m_pos) m_out[m_pos] = m_out[m_pos - distance];
        return true;
    }
    bool literals(BlockReader& from, std::uint32_t n) {
        if (n > m_size - m_pos || n > from.size - from.pos) return false;
        std::memcpy(m_out + m_pos, from.data + from.pos, n);
        m_pos += n;
        from.pos += n;
        return true;
    }
    bool full() const { return m_pos == m_size; }
    bool runFast(BlockReader& ops, BlockReader& literals, BlockReader& extras);

private:
    std::uint8_t* m_out;
    std::uint32_t m_size;
    std::uint32_t m_pos = 0;
};

// The most a token can take or give: 3 op bytes (8 are read for a run of token 1); 270 literal
// bytes (token 7); 269 output bytes, or 256 from a copy; wide moves run up to 15 bytes past
// their end.
constexpr std::uint32_t kFastOps = 8;
constexpr std::uint32_t kFastLiterals = 270 + 16;
constexpr std::uint32_t kFastOutput = 270 + 16;

void move16(std::uint8_t* to, const std::uint8_t* from) { std::memcpy(to, from, 16); }
void move8(std::uint8_t* to, const std::uint8_t* from) { std::memcpy(to, from, 8); }

// Bytes copied from 'distance' back, forward in order: a wide move reads only bytes that are
// final when it is not wider than the distance. The caller has room for 15 bytes more.
void copyBack(std::uint8_t* to, std::uint32_t distance, std::uint32_t length) {
    const std::uint8_t* from = to - distance;
    if (distance >= 16) {
        for (std::uint32_t k = 0; k < length; k += 16) move16(to + k, from + k);
    } else if (distance >= 8) {
        for (std::uint32_t k = 0; k < length; k += 8) move8(to + k, from + k);
    } else {
        for (std::uint32_t k = 0; k < length; ++k) to[k] = from[k];
    }
}

void copyLiterals(std::uint8_t* to, const std::uint8_t* from, std::uint32_t n) {
    for (std::uint32_t k = 0; k < n; k += 16) move16(to + k, from + k);
}

// Tokens while every block has room for the largest token: one check per token for the copy's
// distance (and the extra byte of token 7) instead of one per byte. Stops at the first token it
// cannot prove in bounds, or false at a malformed one.
bool LzRunner::runFast(BlockReader& ops, BlockReader& literals, BlockReader& extras) {
    if (ops.size - ops.pos < kFastOps || literals.size - literals.pos < kFastLiterals ||
        m_size - m_pos < kFastOutput)
        return true;
    const std::uint8_t* op = ops.data + ops.pos;
    const std::uint8_t* lit = literals.data + literals.pos;
    std::uint8_t* const begin = m_out;
    std::uint8_t* o = m_out + m_pos;
    const std::uint8_t* const opStop = ops.data + ops.size - (kFastOps - 1);
    const std::uint8_t* const litStop = literals.data + literals.size - kFastLiterals;
    std::uint8_t* const outStop = m_out + m_size - kFastOutput;
    bool ok = true;
    while (op < opStop && lit <= litStop && o <= outStop) {
        const std::uint32_t token = op[0];
        if (token - 2u < 4u) {
            // Tokens 2-5 as one, their operands picked by masks rather than a branch per kind:
            // 3 and 5 (odd) have length - 1 as second operand, 4 as first; 4 and 5 (side) take
            // the field's low byte from the literals, 5 its high byte from the first operand.
            const std::uint32_t first = op[1];
            const std::uint32_t second = op[2];
            const std::uint32_t odd = token & 1u;
            const std::uint32_t side = token >> 2;
            const std::uint32_t isFour = token == 4;
            const std::uint32_t isFive = token == 5;
            const std::uint32_t lengthLess = (second & (0u - odd)) | (first & (0u - isFour));
            const std::uint32_t field =
                (first & (side - 1u)) | ((lit[0] + ((first << 8) & (0u - isFive))) & (0u - side));
            op += 2 + odd;
            lit += side;
            const std::uint32_t distance = field + lengthLess;
            if (distance == 0 || distance > static_cast<std::uint64_t>(o - begin)) {
                ok = false;
                break;
            }
            copyBack(o, distance, lengthLess + 1);
            o += lengthLess + 1;
            continue;
        }
        std::uint32_t length = 0;
        if (token == 1) {
            // A run of token 1 (at most eight here) is one move of literals.
            std::uint64_t ones;
            std::memcpy(&ones, op, sizeof ones);
            if constexpr (std::endian::native == std::endian::big) ones = __builtin_bswap64(ones);
            ones ^= 0x0101010101010101u;
            length = ones ? static_cast<unsigned>(std::countr_zero(ones)) / 8 : 8;
            move8(o, lit);
            op += length;
        } else if (token == 6) {
            length = op[1] + 8u;
            copyLiterals(o, lit, length);
            op += 2;
        } else if (token == 7 && extras.pos < extras.size) {
            length = extras.data[extras.pos++] + 14u;
            copyLiterals(o, lit, length);
            op += 1;
        } else {
            ok = false;
            break;
        }
        o += length;
        lit += length;
    }
    ops.pos = static_cast<std::uint32_t>(op - ops.data);
    literals.pos = static_cast<std::uint32_t>(lit - literals.data);
    m_pos = static_cast<std::uint32_t>(o - begin);
    return ok;
}

bool runTokens(BlockReader ops, BlockReader literals, BlockReader extras, LzRunner& run) {
    if (!run.runFast(ops, literals, extras)) return false;
    std::uint8_t token = 0;
    while (ops.take(token)) {
        std::uint8_t a = 0, b = 0, c = 0;
        bool ok = false;
        switch (token) {
            case 1:
                ok = run.literals(literals, 1);
                break;
            case 2:
                ok = ops.take(a) && run.copy(a, 1);
                break;
            case 3:  // f, length - 1
                ok = ops.take(a) && ops.take(b) && run.copy(a + b, b + 1u);
                break;
            case 4:  // length - 1; f from the literals
                ok = ops.take(b) && literals.take(a) && run.copy(a + b, b + 1u);
                break;
            case 5:  // f / 256, length - 1; f mod 256 from the literals
                ok = ops.take(c) && ops.take(b) && literals.take(a) &&
                     run.copy(c * 256u + a + b, b + 1u);
                break;
            case 6:
                ok = ops.take(a) && run.literals(literals, a + 8u);
                break;
            case 7:
                ok = extras.take(a) && run.literals(literals, a + 14u);
                break;
            default:
                break;
        }
        if (!ok) return false;
    }
    return run.full();
}

// ---- Scramble envelope ----

std::uint8_t rotl8(std::uint8_t v, unsigned r) {
    return static_cast<std::uint8_t>(v << r | v >> ((8 - r) & 7));
}
std::uint8_t rotr8(std::uint8_t v, unsigned r) {
    return static_cast<std::uint8_t>(v >> r | v << ((8 - r) & 7));
}

#if defined(__SSE2__)
// Products of four 32-bit lanes by a splat multiplier, low 32 bits each.
__m128i mulLanes(__m128i x, __m128i mul) {
    const __m128i even = _mm_mul_epu32(x, mul);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(x, 32), _mm_srli_epi64(mul, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}
#endif

// The generators below are serial: x' = x * mul + add. Lanes each one step ahead of the last,
// all advancing by the lane count at a time, give the same sequence without waiting on one
// multiplication per value.
struct LcgStep {
    std::uint32_t mul;
    std::uint32_t add;
    std::uint32_t operator()(std::uint32_t x) const { return x * mul + add; }
};

constexpr LcgStep lcgJump(std::uint32_t mul, std::uint32_t add, unsigned steps) {
    LcgStep s{1, 0};
    for (unsigned k = 0; k < steps; ++k) s = {s.mul * mul, s.add * mul + add};
    return s;
}

constexpr unsigned kLanes = 8;
using LaneStates = std::array<std::uint32_t, kLanes>;

// Lane l holds the state l + 1 steps after x.
LaneStates lanesAfter(std::uint32_t x, std::uint32_t mul, std::uint32_t add) {
    LaneStates lanes{};
    for (unsigned l = 0; l < kLanes; ++l) lanes[l] = x = x * mul + add;
    return lanes;
}

void advanceLanes(LaneStates& lanes, LcgStep jump) {
    for (unsigned l = 0; l < kLanes; ++l) lanes[l] = jump(lanes[l]);
}

constexpr std::uint32_t kBlockMul = 1103515245u;
constexpr std::uint32_t kBlockAdd = 12345u;

// One block of at most 2048 bytes: reversed, and each byte XORed and rotated by keyed amounts.

void blockDecode(std::uint8_t* p, std::uint32_t n, std::uint32_t key) {
    std::reverse(p, p + n);
    constexpr LcgStep jump = lcgJump(kBlockMul, kBlockAdd, kLanes);
    LaneStates x = lanesAfter(key, kBlockMul, kBlockAdd);
    std::uint32_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (unsigned l = 0; l < kLanes; ++l)
            p[i + l] = rotr8(static_cast<std::uint8_t>(p[i + l] ^ x[l] >> 24), x[l] >> 16 & 7u);
        advanceLanes(x, jump);
    }
    for (unsigned l = 0; i < n; ++i, ++l)
        p[i] = rotr8(static_cast<std::uint8_t>(p[i] ^ x[l] >> 24), x[l] >> 16 & 7u);
}

void blockEncode(std::uint8_t* p, std::uint32_t n, std::uint32_t key) {
    std::uint32_t x = key;
    for (std::uint32_t i = 0; i < n; ++i) {
        x = x * kBlockMul + kBlockAdd;
        p[i] = static_cast<std::uint8_t>(rotl8(p[i], x >> 16 & 7u) ^ x >> 24);
    }
    std::reverse(p, p + n);
}

// With a header the transform covers one block (the last or the first 2048 bytes); without,
// the whole range block by block.
void blockTransform(std::uint8_t* p, std::uint32_t n, bool headered, bool fromEnd, bool decode,
                    std::uint32_t key) {
    auto apply = [&](std::uint8_t* block, std::uint32_t size) {
        decode ? blockDecode(block, size, key) : blockEncode(block, size, key);
    };
    if (headered) {
        const std::uint32_t size = std::min(n, kBlockBytes);
        apply(fromEnd ? p + n - size : p, size);
        return;
    }
    for (std::uint32_t offset = 0; offset < n; offset += kBlockBytes)
        apply(p + offset, std::min(kBlockBytes, n - offset));
}

constexpr std::uint32_t kWordMul = 214013u;
constexpr std::uint32_t kWordAdd = 2531011u;

// Big-endian 16-bit words offset by a keyed LCG sequence; an odd last byte stays.

void wordTransform(std::uint8_t* p, std::uint32_t n, bool decode) {
    auto apply = [decode](std::uint8_t* w, std::uint32_t x) {
        const auto key = static_cast<std::uint16_t>(x >> 16);
        auto word = static_cast<std::uint16_t>(w[0] << 8 | w[1]);
        word = static_cast<std::uint16_t>(decode ? word - key : word + key);
        w[0] = static_cast<std::uint8_t>(word >> 8);
        w[1] = static_cast<std::uint8_t>(word);
    };
    constexpr LcgStep jump = lcgJump(kWordMul, kWordAdd, kLanes);
    LaneStates x = lanesAfter(kWordKey, kWordMul, kWordAdd);
    const std::uint32_t words = n / 2;
    std::uint32_t i = 0;
#if defined(__SSE2__)
    if (words >= kLanes) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x.data()));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x.data() + 4));
        const __m128i mul = _mm_set1_epi32(static_cast<int>(jump.mul));
        const __m128i add = _mm_set1_epi32(static_cast<int>(jump.add));
        auto swapBytes = [](__m128i v) {
            return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        };
        for (; i + kLanes <= words; i += kLanes) {
            // Arithmetic shifts keep each key's 16 bits through the signed pack.
            const __m128i keys = _mm_packs_epi32(_mm_srai_epi32(low, 16), _mm_srai_epi32(high, 16));
            auto* at = reinterpret_cast<__m128i*>(p + 2 * i);
            const __m128i value = swapBytes(_mm_loadu_si128(at));
            _mm_storeu_si128(
                at, swapBytes(decode ? _mm_sub_epi16(value, keys) : _mm_add_epi16(value, keys)));
            low = _mm_add_epi32(mulLanes(low, mul), add);
            high = _mm_add_epi32(mulLanes(high, mul), add);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(x.data()), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(x.data() + 4), high);
    }
#endif
    for (; i + kLanes <= words; i += kLanes) {
        for (unsigned l = 0; l < kLanes; ++l) apply(p + 2 * (i + l), x[l]);
        advanceLanes(x, jump);
    }
    for (unsigned l = 0; i < words; ++i, ++l) apply(p + 2 * i, x[l]);
}

constexpr std::uint32_t kStreamMulA = 1664525u;
constexpr std::uint32_t kStreamAddA = 1013904223u;
constexpr std::uint32_t kStreamMulB = 22695477u;
constexpr std::uint32_t kStreamAddB = 1u;

// Check words over the payload's big-endian words; a short last word reads as zero-padded.
struct CheckWords {
    std::uint32_t a;
    std::uint32_t b;
    void add(std::uint32_t w) {
        a += w;
        b = std::rotl((b ^ w) * 0x01000193u, 7);
    }
    // Adds the words from byte 'from' (a multiple of 4) to n.
    void addFrom(const std::uint8_t* p, std::uint32_t from, std::uint32_t n) {
        std::uint32_t i = from;
        for (; n - i >= 4; i += 4) add(load32(p + i));
        if (i < n) {
            std::uint8_t word[4] = {};
            std::memcpy(word, p + i, n - i);
            add(load32(word));
        }
    }
};

CheckWords startChecks(std::uint32_t n) { return {kCheckKeyA ^ n, kCheckKeyB}; }

CheckWords computeChecks(const std::uint8_t* p, std::uint32_t n) {
    CheckWords c = startChecks(n);
    c.addFrom(p, 0, n);
    return c;
}

// Sixteen lanes of both generators, each lane l + 1 steps ahead; byte i takes lane i mod 16.
// With 'checks', the check words of the result are added as it is made (one pass for both).
void applyKeystream(std::uint8_t* p, std::uint32_t n, std::uint32_t seed,
                    CheckWords* checks = nullptr) {
    constexpr unsigned kWide = 16;
    constexpr LcgStep jumpA = lcgJump(kStreamMulA, kStreamAddA, kWide);
    constexpr LcgStep jumpB = lcgJump(kStreamMulB, kStreamAddB, kWide);
    std::array<std::uint32_t, kWide> a{};
    std::array<std::uint32_t, kWide> b{};
    std::uint32_t x = seed ^ kStreamKeyA;
    std::uint32_t y = std::rotl(seed, 16) * 0x2545F491u ^ kStreamKeyB;
    for (unsigned l = 0; l < kWide; ++l) {
        a[l] = x = x * kStreamMulA + kStreamAddA;
        b[l] = y = y * kStreamMulB + kStreamAddB;
    }
    auto keyByte = [](std::uint32_t u, std::uint32_t v) {
        return static_cast<std::uint8_t>(u >> 24 ^ v >> 16);
    };
    std::uint32_t i = 0;
    std::uint32_t checked = 0;
#if defined(__SSE2__)
    if (n >= kWide) {
        __m128i va[4];
        __m128i vb[4];
        for (unsigned v = 0; v < 4; ++v) {
            va[v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.data() + 4 * v));
            vb[v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data() + 4 * v));
        }
        const __m128i mulA = _mm_set1_epi32(static_cast<int>(jumpA.mul));
        const __m128i addA = _mm_set1_epi32(static_cast<int>(jumpA.add));
        const __m128i mulB = _mm_set1_epi32(static_cast<int>(jumpB.mul));
        const __m128i addB = _mm_set1_epi32(static_cast<int>(jumpB.add));
        const __m128i low8 = _mm_set1_epi32(0xFF);
        for (; i + kWide <= n; i += kWide) {
            __m128i key[4];
            for (unsigned v = 0; v < 4; ++v) {
                key[v] = _mm_and_si128(
                    _mm_xor_si128(_mm_srli_epi32(va[v], 24), _mm_srli_epi32(vb[v], 16)), low8);
                va[v] = _mm_add_epi32(mulLanes(va[v], mulA), addA);
                vb[v] = _mm_add_epi32(mulLanes(vb[v], mulB), addB);
            }
            // Values below 256: the saturating packs keep them, in lane order.
            const __m128i keys =
                _mm_packus_epi16(_mm_packs_epi32(key[0], key[1]), _mm_packs_epi32(key[2], key[3]));
            auto* at = reinterpret_cast<__m128i*>(p + i);
            _mm_storeu_si128(at, _mm_xor_si128(_mm_loadu_si128(at), keys));
            if (checks)
                for (unsigned k = 0; k < kWide; k += 4) checks->add(load32(p + i + k));
        }
        checked = i;
        for (unsigned v = 0; v < 4; ++v) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(a.data() + 4 * v), va[v]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(b.data() + 4 * v), vb[v]);
        }
    }
#endif
    for (; i + kWide <= n; i += kWide) {
        for (unsigned l = 0; l < kWide; ++l) {
            p[i + l] ^= keyByte(a[l], b[l]);
            a[l] = jumpA(a[l]);
            b[l] = jumpB(b[l]);
        }
    }
    for (unsigned l = 0; i < n; ++i, ++l) p[i] ^= keyByte(a[l], b[l]);
    if (checks) checks->addFrom(p, checked, n);
}

void sealBody(std::uint8_t* p, std::uint32_t payload, std::uint32_t body, std::uint32_t seed,
              bool headered) {
    blockTransform(p, payload, headered, false, false, kInnerBlockKey);
    const CheckWords checks = computeChecks(p, payload);
    applyKeystream(p, payload, seed);
    p[payload] = kMarker;
    std::memset(p + payload + 1, 0, body - kTrailerBytes - payload - 1);
    store32(p + body - 12, checks.a);
    store32(p + body - 8, checks.b);
    store32(p + body - 4, seed);
    wordTransform(p, body, false);
    blockTransform(p, body, headered, true, false, kOuterBlockKey);
}

// Removes the envelope from a body of n bytes; answers the payload length or -1. On success
// the bytes from the payload's end to the body's end (and at least 16, within capacity) read 0.
std::int64_t openBody(std::uint8_t* p, std::uint32_t n, std::uint32_t capacity, bool headered) {
    if (n <= kTrailerBytes) return -1;
    blockTransform(p, n, headered, true, true, kOuterBlockKey);
    wordTransform(p, n, true);
    std::int64_t end = std::int64_t{n} - kTrailerBytes - 1;
    while (end >= 0 && p[end] == 0) --end;
    if (end < 0 || p[end] != kMarker) return -1;
    const auto payload = static_cast<std::uint32_t>(end);
    CheckWords checks = startChecks(payload);
    applyKeystream(p, payload, load32(p + n - 4), &checks);
    p[payload] = 0;
    if (checks.a != load32(p + n - 12) || checks.b != load32(p + n - 8)) return -1;
    const std::uint64_t clearEnd =
        std::max<std::uint64_t>(n, std::min<std::uint64_t>(std::uint64_t{payload} + 16, capacity));
    std::memset(p + payload, 0, clearEnd - payload);
    blockTransform(p, payload, headered, false, true, kInnerBlockKey);
    return payload;
}

// Drops a 16-byte header (the data moves down, the vacated bytes are cleared).
bool stripHeader(std::uint8_t* p, std::uint32_t& size, bool& headered) {
    headered = startsWithHeaderWord(p, size);
    if (!headered) return true;
    if (size < kHeaderBytes) return false;
    std::memmove(p, p + kHeaderBytes, size - kHeaderBytes);
    std::memset(p + size - kHeaderBytes, 0, kHeaderBytes);
    size -= kHeaderBytes;
    return true;
}

// Staged in a work block: the rank block may not fit the image even when the coded form does.
bool encodeSystemData(std::uint8_t* buffer, std::uint32_t length) {
    const std::uint32_t used = trimTrailingZeros(buffer, length);
    const std::uint64_t room = std::max<std::uint64_t>(std::uint64_t{used} + 1 + 256 + 4, length);
    if (room > kMaxResult) return false;
    TempBlock work(room);
    if (!work.get()) return false;
    std::memcpy(work.get(), buffer, used);
    const auto capacity = static_cast<std::uint32_t>(room);
    const std::int32_t ranked = rankEncode(work.get(), used, capacity);
    if (ranked < 0) return false;
    // The payload padded to 16 plus 16 must fit the image.
    const std::uint32_t limit = length >= 16 ? (length - 16) & ~15u : 0;
    const std::int32_t coded =
        encodeGamma(work.get(), static_cast<std::uint32_t>(ranked), capacity, limit, 0);
    if (coded < 0) return false;
    std::memset(work.get() + coded, 0, length - static_cast<std::uint32_t>(coded));
    const auto seed = static_cast<std::uint32_t>(mgfx::getTimerTicks());
    if (!sealEnvelope(work.get(), static_cast<std::uint32_t>(coded), length, seed, false))
        return false;
    std::memcpy(buffer, work.get(), length);
    return true;
}

// The rank block is decoded in a work block too: it is longer than the data it holds.
bool decodeSystemData(std::uint8_t* buffer, std::uint32_t length) {
    std::uint32_t size = length;
    bool headered = false;
    if (!stripHeader(buffer, size, headered)) return false;
    const std::int64_t payload = openBody(buffer, size, length, headered);
    if (payload < 4) return false;
    const std::uint32_t count = load32(buffer);
    const auto bits = static_cast<std::uint32_t>(payload - 4);
    // A rank block holds at most 261 bytes more than its data, which must fit the image.
    if (count > std::uint64_t{length} + 1 + 256 + 4 || count > std::uint64_t{bits} * 8)
        return false;
    TempBlock work(count);
    if (!work.get() || !decodeSymbols(buffer + 4, bits, work.get(), count, 0)) return false;
    const std::int32_t data = rankDecode(work.get(), count);
    if (data < 0 || static_cast<std::uint32_t>(data) > length) return false;
    std::memcpy(buffer, work.get(), static_cast<std::uint32_t>(data));
    std::memset(buffer + data, 0, length - static_cast<std::uint32_t>(data));
    return true;
}

}  // namespace

std::int32_t gammaEncode(std::uint8_t* buffer, std::uint32_t count, std::uint32_t capacity,
                         std::uint8_t base) {
    return encodeGamma(buffer, count, capacity, capacity, base);
}

std::int32_t gammaDecode(std::uint8_t* buffer, std::uint32_t size, std::uint32_t capacity,
                         std::uint8_t base) {
    if (!buffer || size < 4 || size > capacity) return kCodecFailed;
    const std::uint32_t count = load32(buffer);
    // Every symbol takes at least one bit.
    if (count > capacity || count > kMaxResult || count > std::uint64_t{size - 4} * 8)
        return kCodecFailed;
    TempBlock out(count);
    if (!out.get() || !decodeSymbols(buffer + 4, size - 4, out.get(), count, base))
        return kCodecFailed;
    std::memcpy(buffer, out.get(), count);
    if (size > count) std::memset(buffer + count, 0, size - count);
    return static_cast<std::int32_t>(count);
}

std::int32_t lzDecode(std::uint8_t* buffer, std::uint32_t size, std::uint32_t capacity) {
    if (!buffer || size < 16 || size > capacity) return kCodecFailed;
    const std::uint32_t decoded = load32(buffer);
    BlockReader blocks[3];
    std::uint64_t pos = 4;
    for (BlockReader& block : blocks) {
        if (pos + 4 > size) return kCodecFailed;
        block.size = load32(buffer + pos);
        pos += 4;
        if (pos + block.size > size) return kCodecFailed;
        block.data = buffer + pos;
        pos += block.size;
    }
    BlockReader& opBlock = blocks[0];
    if (decoded > capacity || decoded > kMaxResult || opBlock.size < 4) return kCodecFailed;
    const std::uint32_t count = load32(opBlock.data);
    if (count > std::uint64_t{opBlock.size - 4} * 8) return kCodecFailed;

    TempBlock ops(count);
    TempBlock out(decoded);
    if (!ops.get() || !out.get()) return kCodecFailed;
    if (!decodeSymbols(opBlock.data + 4, opBlock.size - 4, ops.get(), count, 1))
        return kCodecFailed;
    LzRunner run(out.get(), decoded);
    if (!runTokens({ops.get(), count, 0}, blocks[1], blocks[2], run)) return kCodecFailed;

    std::memcpy(buffer, out.get(), decoded);
    if (size > decoded) std::memset(buffer + decoded, 0, size - decoded);
    return static_cast<std::int32_t>(decoded);
}

std::int32_t rankEncode(std::uint8_t* buffer, std::uint32_t length, std::uint32_t capacity) {
    if (!buffer) return kCodecFailed;
    std::array<std::uint32_t, 256> counts{};
    for (std::uint32_t i = 0; i < length; ++i) ++counts[buffer[i]];
    std::array<std::uint8_t, 256> table{};
    std::uint32_t n = 0;
    for (std::uint32_t v = 0; v < 256; ++v)
        if (counts[v] != 0) table[n++] = static_cast<std::uint8_t>(v);
    // Most frequent first; equal counts by the higher byte value.
    std::sort(table.begin(), table.begin() + n, [&](std::uint8_t x, std::uint8_t y) {
        return counts[x] != counts[y] ? counts[x] > counts[y] : x > y;
    });
    if (n == 0) n = 1;  // a count byte of 0 would read as 256 values
    const std::uint32_t head = 1 + n + 4;
    const std::uint64_t total = std::uint64_t{head} + length;
    if (total > capacity || total > kMaxResult) return kCodecFailed;
    std::array<std::uint8_t, 256> rank{};
    for (std::uint32_t r = 0; r < n; ++r) rank[table[r]] = static_cast<std::uint8_t>(r);
    for (std::uint32_t i = length; i-- > 0;) buffer[head + i] = rank[buffer[i]];
    buffer[0] = static_cast<std::uint8_t>(n);
    std::memcpy(buffer + 1, table.data(), n);
    store32(buffer + 1 + n, length);
    return static_cast<std::int32_t>(total);
}

std::int32_t rankDecode(std::uint8_t* buffer, std::uint32_t size) {
    if (!buffer || size < 1) return kCodecFailed;
    const std::uint32_t n = buffer[0] ? buffer[0] : 256;
    const std::uint32_t head = 1 + n + 4;
    if (size < head) return kCodecFailed;
    const std::uint32_t length = load32(buffer + 1 + n);
    if (length > size - head || length > kMaxResult) return kCodecFailed;
    std::array<std::uint8_t, 256> table{};
    std::memcpy(table.data(), buffer + 1, n);
    const std::uint8_t* ranks = buffer + head;
    if (std::any_of(ranks, ranks + length, [&](std::uint8_t r) { return r >= n; }))
        return kCodecFailed;
    for (std::uint32_t i = 0; i < length; ++i) buffer[i] = table[buffer[head + i]];
    std::memset(buffer + length, 0, head);
    return static_cast<std::int32_t>(length);
}

bool sealEnvelope(std::uint8_t* buffer, std::uint32_t payloadLength, std::uint32_t bodyLength,
                  std::uint32_t seed, bool headered) {
    if (!buffer || bodyLength <= kTrailerBytes || payloadLength > bodyLength - kTrailerBytes - 1)
        return false;
    for (std::uint32_t attempt = 0; attempt < kSeedTries; ++attempt) {
        sealBody(buffer, payloadLength, bodyLength, seed + attempt, headered);
        if (headered || !startsWithHeaderWord(buffer, bodyLength)) return true;
        if (openBody(buffer, bodyLength, bodyLength, false) < 0) return false;
    }
    return false;
}

bool decodeCodedData(std::uint8_t* buffer, std::uint32_t codedSize, std::uint32_t capacity,
                     std::uint32_t* decodedSize) {
    if (!buffer) return false;
    auto fail = [&] {
        std::memset(buffer, 0, capacity);
        return false;
    };
    if (codedSize > capacity) return fail();
    std::uint32_t size = codedSize;
    bool headered = false;
    if (!stripHeader(buffer, size, headered)) return fail();
    const std::int64_t payload = openBody(buffer, size, capacity, headered);
    if (payload < 0) return fail();
    const std::int32_t decoded = lzDecode(buffer, static_cast<std::uint32_t>(payload), capacity);
    if (decoded < 0) return fail();
    const auto end = static_cast<std::uint32_t>(decoded);
    if (codedSize > end) std::memset(buffer + end, 0, codedSize - end);
    if (decodedSize) *decodedSize = end;
    return true;
}

bool codeSystemData(std::uint8_t* buffer, std::uint32_t length, std::int32_t encode) {
    if (!buffer) return false;
    if (encode) return encodeSystemData(buffer, length);
    if (decodeSystemData(buffer, length)) return true;
    std::memset(buffer, 0, length);
    return false;
}

bool writeCodedHeader(std::uint8_t* buffer, std::uint32_t length, std::uint32_t capacity,
                      std::uint32_t sizeWord) {
    if (!buffer || std::uint64_t{length} + kHeaderBytes > capacity) return false;
    std::memmove(buffer + kHeaderBytes, buffer, length);
    store32(buffer, 2);
    store32(buffer + 4, sizeWord);
    store32(buffer + 8, 0);
    store32(buffer + 12, 0);
    return true;
}

std::uint32_t readCodedVersion(const std::uint8_t* buffer, std::uint32_t size) {
    if (!buffer || size < kHeaderBytes || load32(buffer) != 2) return 0;
    return load32(buffer + 4);
}

std::uint32_t trimTrailingZeros(const std::uint8_t* buffer, std::uint32_t length) {
    if (!buffer) return 0;
    while (length > 0 && buffer[length - 1] == 0) --length;
    return length;
}

void swapElementBytes(std::uint8_t* buffer, std::uint32_t length, std::uint32_t elementSize) {
    if (!buffer || length <= 1 || elementSize == 0) return;
    const std::uint32_t width = std::min(length, elementSize);
    for (std::uint32_t i = 0; i + width <= length; i += width)
        std::reverse(buffer + i, buffer + i + width);
}

void swapElementHalves(std::uint8_t* buffer, std::uint32_t length, std::uint32_t halfSize) {
    if (!buffer || halfSize == 0 || length == 1 || (length == 2 && halfSize == 4) ||
        length == halfSize)
        return;
    const std::uint64_t chunk = std::uint64_t{halfSize} * 2;
    for (std::uint64_t i = 0; i + chunk <= length; i += chunk)
        std::swap_ranges(buffer + i, buffer + i + halfSize, buffer + i + halfSize);
}

}  // namespace vantor
