// The per-VM table of interned strings: chained hashing over a power-of-two bucket array.
#include "string_table.h"

#include <cstring>
#include <new>

#include "vm.h"

namespace sq {

namespace {

// Interned strings live in bucket chains, and each String shares one memory block with its bytes.
// Both intern paths compute a polynomial, mix it with the total length into a 32-bit hash, search
// the chain through findJoined, and call add on a miss. The polynomial is stored beside the hash
// so that a later join can reuse it. A string unlinks itself in destroy, while releaseAll frees
// whatever is still chained without looking at reference counts.
constexpr std::size_t kStringTableFirstBuckets = 64;

// Header, bytes and trailing NUL in one block, so a length of 5 takes sizeof(String) + 6. The
// allocation and both places that free a string must agree on this figure.
std::size_t stringBlockSize(std::uint32_t length) { return sizeof(String) + length + 1; }

// The polynomial's base (odd) and its powers 0..8; two odd constants for the final mix.
constexpr std::uint64_t kStringBase = 0xD1B54A32D192ED03ull;
constexpr std::uint64_t kStringMixA = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kStringMixB = 0xC2B2AE3D27D4EB4Full;

constexpr std::uint64_t stringPower(unsigned n) {
    return n == 0 ? 1 : kStringBase * stringPower(n - 1);
}

constexpr std::uint64_t kStringPowers[9] = {stringPower(0), stringPower(1), stringPower(2),
                                            stringPower(3), stringPower(4), stringPower(5),
                                            stringPower(6), stringPower(7), stringPower(8)};

}  // namespace

String::String(VM& vm, std::uint32_t length, std::uint64_t polynomial, std::uint32_t hash)
    : Object(vm, Type::String, false), m_polynomial(polynomial), m_length(length), m_hash(hash) {}

bool String::equals(const char* bytes, std::size_t length) const {
    return length == m_length && (length == 0 || std::memcmp(bytes, this->bytes(), length) == 0);
}

// Unlinking comes first because remove reads m_hash and m_chainNext from this object. The memory
// and the size are fetched before the destructor runs, since the members cannot be read after it.
void String::destroy() {
    vm().strings().remove(this);
    Memory& mem = memory();
    std::size_t size = stringBlockSize(m_length);
    this->~String();
    mem.free(this, size);
}

// The piece borrows the bytes without copying them, so they must stay alive for as long as it is
// used.
StringPiece StringPiece::of(const char* bytes, std::size_t length) {
    return {bytes, length, StringTable::polynomialOf(bytes, length)};
}

StringTable::~StringTable() { releaseAll(); }

// Horner's rule modulo 2^64: "ab" gives 97 * base + 98. Bytes are read as unsigned char so that
// values above 127 hash alike whether or not plain char is signed.
std::uint64_t StringTable::polynomialOf(const char* bytes, std::size_t length) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    std::uint64_t h = 0;
    std::size_t i = 0;
    // Eight bytes a step: one dependent multiply instead of eight.
    for (; i + 8 <= length; i += 8) {
        const std::uint64_t block = p[i] * kStringPowers[7] + p[i + 1] * kStringPowers[6] +
                                    p[i + 2] * kStringPowers[5] + p[i + 3] * kStringPowers[4] +
                                    p[i + 4] * kStringPowers[3] + p[i + 5] * kStringPowers[2] +
                                    p[i + 6] * kStringPowers[1] + p[i + 7];
        // Equals eight single-byte steps, so the result does not depend on how the text was cut
        // into blocks. Eleven bytes take one block and three steps of the tail loop;
        // joinPolynomials relies on this equality.
        h = h * kStringPowers[8] + block;
    }
    for (; i < length; ++i) h = h * kStringBase + p[i];
    return h;
}

// Appending n bytes multiplies the left polynomial by base^n. An empty right part has power 1 and
// polynomial 0, which leaves left unchanged.
std::uint64_t StringTable::joinPolynomials(std::uint64_t left, std::uint64_t right,
                                           std::size_t rightLength) {
    std::uint64_t power = 1;
    if (rightLength <= 8) {
        power = kStringPowers[rightLength];
    } else {
        std::uint64_t square = kStringBase;
        // Binary exponentiation: for 13 (binary 1101) the factors base^1, base^4 and base^8 are
        // taken and base^2 is skipped, giving base^13.
        for (std::size_t n = rightLength; n != 0; n >>= 1) {
            if ((n & 1) != 0) power *= square;
            square *= square;
        }
    }
    return left * power + right;
}

std::uint32_t StringTable::mixHash(std::uint64_t polynomial, std::size_t length) {
    // The length keeps leading NUL bytes apart; the shifts and multiplies spread the high bits
    // over the low ones that pick buckets.
    std::uint64_t x = polynomial ^ (static_cast<std::uint64_t>(length) * kStringMixA);
    x ^= x >> 31;
    x *= kStringMixB;
    x ^= x >> 29;
    x *= kStringMixA;
    x ^= x >> 32;
    // Different texts can share these 32 bits, so an equal hash is only a filter and findJoined
    // still compares the bytes.
    return static_cast<std::uint32_t>(x);
}

std::uint32_t StringTable::hashBytes(const char* bytes, std::size_t length) {
    return mixHash(polynomialOf(bytes, length), length);
}

// The hash must be that of the whole joined text. The mask picks a bucket only because the bucket
// count is a power of two.
String* StringTable::findJoined(const StringPiece& left, const StringPiece& right,
                                std::uint32_t hash) const {
    if (m_bucketCount == 0) return nullptr;
    const std::size_t length = left.length + right.length;
    for (String* s = m_buckets[hash & (m_bucketCount - 1)]; s != nullptr; s = s->m_chainNext) {
        if (s->m_hash != hash || s->m_length != length) continue;
        const char* b = s->bytes();
        // A zero-length part may carry a null pointer, as the empty right piece from find and
        // intern does, so memcmp is not called for it.
        if ((left.length == 0 || std::memcmp(b, left.bytes, left.length) == 0) &&
            (right.length == 0 || std::memcmp(b + left.length, right.bytes, right.length) == 0))
            return s;
    }
    return nullptr;
}

// Makes no string on a miss, and takes no reference on a hit.
String* StringTable::find(const char* bytes, std::size_t length) const {
    const StringPiece piece = StringPiece::of(bytes, length);
    return findJoined(piece, StringPiece{nullptr, 0, 0}, mixHash(piece.polynomial, length));
}

String* StringTable::intern(const char* text) { return intern(text, std::strlen(text)); }

String* StringTable::intern(const char* bytes, std::size_t length) {
    if (length > kMaxLength) return nullptr;
    const StringPiece piece = StringPiece::of(bytes, length);
    const StringPiece none{nullptr, 0, 0};
    const std::uint32_t hash = mixHash(piece.polynomial, length);
    if (String* found = findJoined(piece, none, hash)) return found;
    return add(piece, none, piece.polynomial, hash);
}

String* StringTable::internJoined(const StringPiece& left, const StringPiece& right) {
    // Testing left first keeps the subtraction from wrapping, and no sum is formed that could
    // overflow. With left at kMaxLength, a right part of 1 byte is refused because 1 > 0.
    if (left.length > kMaxLength || right.length > kMaxLength - left.length) return nullptr;
    const std::uint64_t polynomial =
        joinPolynomials(left.polynomial, right.polynomial, right.length);
    const std::uint32_t hash = mixHash(polynomial, left.length + right.length);
    if (String* found = findJoined(left, right, hash)) return found;
    return add(left, right, polynomial, hash);
}

// Buckets are made on the first add. On failure the count stays 0, so lookups still return null
// and a later add tries again.
bool StringTable::prepareBuckets() {
    if (m_bucketCount != 0) return true;
    void* p = m_vm.memory().allocate(kStringTableFirstBuckets * sizeof(String*));
    if (p == nullptr) return false;
    m_buckets = static_cast<String**>(p);
    m_bucketCount = kStringTableFirstBuckets;
    for (std::size_t i = 0; i < m_bucketCount; ++i) m_buckets[i] = nullptr;
    return true;
}

// Callers have already checked the length limit, so the narrowing to 32 bits loses nothing, and
// have found no equal string; adding without that search would break the one-object-per-content
// rule. Both allocations come before the string is linked, so a failure leaves the chains as they
// were.
String* StringTable::add(const StringPiece& left, const StringPiece& right,
                         std::uint64_t polynomial, std::uint32_t hash) {
    if (!prepareBuckets()) return nullptr;
    const auto len = static_cast<std::uint32_t>(left.length + right.length);
    void* block = m_vm.memory().allocate(stringBlockSize(len));
    if (block == nullptr) return nullptr;
    auto* s = new (block) String(m_vm, len, polynomial, hash);
    char* out = s->bytesForWriting();
    if (left.length > 0) std::memcpy(out, left.bytes, left.length);
    if (right.length > 0) std::memcpy(out + left.length, right.bytes, right.length);
    out[len] = '\0';
    String*& head = m_buckets[hash & (m_bucketCount - 1)];
    s->m_chainNext = head;
    head = s;
    ++m_count;
    // With 64 buckets the 65th string triggers growth. The new string is already linked and moves
    // with the rest; head refers into the old array and must not be used after this call.
    if (m_count > m_bucketCount) grow();
    return s;
}

void StringTable::grow() {
    std::size_t count = m_bucketCount * 2;
    void* p = m_vm.memory().allocate(count * sizeof(String*));
    if (p == nullptr) return;  // longer chains, still correct
    auto* buckets = static_cast<String**>(p);
    for (std::size_t i = 0; i < count; ++i) buckets[i] = nullptr;
    for (std::size_t i = 0; i < m_bucketCount; ++i) {
        String* s = m_buckets[i];
        while (s != nullptr) {
            // Saved before m_chainNext is overwritten for the new chain. The stored hash picks the
            // new bucket without rereading the bytes: going from 64 to 128 buckets, hash 70 moves
            // from bucket 6 to 70, while hash 6 stays in 6.
            String* next = s->m_chainNext;
            String*& head = buckets[s->m_hash & (count - 1)];
            s->m_chainNext = head;
            head = s;
            s = next;
        }
    }
    m_vm.memory().free(m_buckets, m_bucketCount * sizeof(String*));
    m_buckets = buckets;
    m_bucketCount = count;
}

void StringTable::remove(String* string) {
    if (m_bucketCount == 0) return;
    // link points at the pointer that leads to the current string, so the first entry of a chain
    // is unlinked the same way as a later one. Strings are matched by address, and one that is not
    // chained changes nothing.
    String** link = &m_buckets[string->m_hash & (m_bucketCount - 1)];
    while (*link != nullptr) {
        if (*link == string) {
            *link = string->m_chainNext;
            --m_count;
            return;
        }
        link = &(*link)->m_chainNext;
    }
}

void StringTable::releaseAll() {
    Memory& mem = m_vm.memory();
    for (std::size_t i = 0; i < m_bucketCount; ++i) {
        String* s = m_buckets[i];
        while (s != nullptr) {
            // The link and the size are read before the destructor ends the string's life. destroy
            // is not used here, as it would search the chain being taken apart.
            String* next = s->m_chainNext;
            std::size_t size = stringBlockSize(s->m_length);
            s->~String();
            mem.free(s, size);
            s = next;
        }
    }
    mem.free(m_buckets, m_bucketCount * sizeof(String*));
    m_buckets = nullptr;
    m_bucketCount = 0;
    m_count = 0;
}

}  // namespace sq
