// Interned strings: 8-bit byte strings with their length and hash, one object per distinct
// content in a VM (equal bytes give the same String). Embedded NUL bytes are allowed; the bytes
// are followed by a NUL that the length does not count. A string leaves its VM's table when its
// last reference goes.
//
// The hash is a polynomial over the bytes (mod 2^64) mixed down to 32 bits. The polynomial of a
// joined text follows from the polynomials and lengths of its parts, so concatenation hashes only
// the new bytes, never the whole result again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "object.h"

namespace sq {

class String final : public Object {
public:
    std::uint32_t length() const { return m_length; }
    std::uint32_t hash() const { return m_hash; }
    // The unmixed polynomial of the bytes (see StringPiece).
    std::uint64_t polynomial() const { return m_polynomial; }
    // m_length bytes and a trailing NUL.
    const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
    bool equals(const char* bytes, std::size_t length) const;

private:
    friend class StringTable;
    String(VM& vm, std::uint32_t length, std::uint64_t polynomial, std::uint32_t hash);
    ~String() override = default;
    void destroy() override;
    char* bytesForWriting() { return reinterpret_cast<char*>(this + 1); }

    String* m_chainNext = nullptr;
    std::uint64_t m_polynomial;
    std::uint32_t m_length;
    std::uint32_t m_hash;
};

// Bytes with their polynomial, for building a string from two parts.
struct StringPiece {
    const char* bytes;
    std::size_t length;
    std::uint64_t polynomial;

    static StringPiece of(const char* bytes, std::size_t length);
    static StringPiece of(const String* s) { return {s->bytes(), s->length(), s->polynomial()}; }
};

// The string table of one VM.
class StringTable {
public:
    // Strings longer than this are refused (lengths are 32-bit signed integers to scripts).
    static constexpr std::size_t kMaxLength = 0x7FFFFFFF;

    explicit StringTable(VM& vm) : m_vm(vm) {}
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;
    ~StringTable();

    // The string with these bytes, made when new. A new string has a count of zero: wrap it in a
    // Value at once. Null when memory fails ("out of memory") or the text is too long.
    String* intern(const char* bytes, std::size_t length);
    // A NUL-terminated text.
    String* intern(const char* text);
    // The string of left's bytes followed by right's (hashing neither again). Null as intern.
    String* internJoined(const StringPiece& left, const StringPiece& right);

    // The interned string with these bytes, or null.
    String* find(const char* bytes, std::size_t length) const;

    std::size_t size() const { return m_count; }

    static std::uint32_t hashBytes(const char* bytes, std::size_t length);
    static std::uint64_t polynomialOf(const char* bytes, std::size_t length);
    // The polynomial of a text whose first part has polynomial left and whose second part has
    // rightLength bytes and polynomial right.
    static std::uint64_t joinPolynomials(std::uint64_t left, std::uint64_t right,
                                         std::size_t rightLength);
    static std::uint32_t mixHash(std::uint64_t polynomial, std::size_t length);

    // Frees every string left (made and never wrapped, or still held by values that outlive the
    // VM, which must not be used afterwards); the VM's release calls it last.
    void releaseAll();

private:
    friend class String;
    void remove(String* string);
    void grow();
    bool prepareBuckets();
    String* findJoined(const StringPiece& left, const StringPiece& right, std::uint32_t hash) const;
    String* add(const StringPiece& left, const StringPiece& right, std::uint64_t polynomial,
                std::uint32_t hash);

    VM& m_vm;
    String** m_buckets = nullptr;
    std::size_t m_bucketCount = 0;  // a power of two, or 0 before the first string
    std::size_t m_count = 0;
};

}  // namespace sq
