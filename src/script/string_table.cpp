// The per-VM table of interned strings: chained hashing over a power-of-two bucket array.
#include "string_table.h"

#include <cstring>
#include <new>

#include "vm.h"

namespace sq {

namespace {

constexpr std::size_t kStringTableFirstBuckets = 64;

std::size_t stringBlockSize(std::uint32_t length) { return sizeof(String) + length + 1; }

}  // namespace

String::String(VM& vm, std::uint32_t length, std::uint32_t hash)
    : Object(vm, Type::String, false), m_length(length), m_hash(hash) {}

bool String::equals(const char* bytes, std::size_t length) const {
    return length == m_length && (length == 0 || std::memcmp(bytes, this->bytes(), length) == 0);
}

void String::destroy() {
    vm().strings().remove(this);
    Memory& mem = memory();
    std::size_t size = stringBlockSize(m_length);
    this->~String();
    mem.free(this, size);
}

StringTable::~StringTable() { releaseAll(); }

std::uint32_t StringTable::hashBytes(const char* bytes, std::size_t length) {
    // FNV-1a.
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < length; ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 16777619u;
    }
    return h;
}

String* StringTable::find(const char* bytes, std::size_t length) const {
    if (m_bucketCount == 0) return nullptr;
    std::uint32_t h = hashBytes(bytes, length);
    for (String* s = m_buckets[h & (m_bucketCount - 1)]; s != nullptr; s = s->m_chainNext)
        if (s->m_hash == h && s->equals(bytes, length)) return s;
    return nullptr;
}

String* StringTable::intern(const char* text) { return intern(text, std::strlen(text)); }

String* StringTable::intern(const char* bytes, std::size_t length) {
    if (length > kMaxLength) return nullptr;
    if (String* found = find(bytes, length)) return found;
    Memory& mem = m_vm.memory();
    if (m_bucketCount == 0) {
        void* p = mem.allocate(kStringTableFirstBuckets * sizeof(String*));
        if (p == nullptr) return nullptr;
        m_buckets = static_cast<String**>(p);
        m_bucketCount = kStringTableFirstBuckets;
        for (std::size_t i = 0; i < m_bucketCount; ++i) m_buckets[i] = nullptr;
    }
    auto len = static_cast<std::uint32_t>(length);
    void* block = mem.allocate(stringBlockSize(len));
    if (block == nullptr) return nullptr;
    std::uint32_t h = hashBytes(bytes, length);
    auto* s = new (block) String(m_vm, len, h);
    if (length > 0) std::memcpy(s->bytesForWriting(), bytes, length);
    s->bytesForWriting()[length] = '\0';
    String*& head = m_buckets[h & (m_bucketCount - 1)];
    s->m_chainNext = head;
    head = s;
    ++m_count;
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
