// Small operations on the records of a particle-system block: self-relative references, words
// and pointers read and written through memcpy (records are only 4-byte aligned in the data).
//
// A reference is a signed 32-bit offset counted from the field that holds it; 0 means none.
// Pure functions, any thread.
#pragma once

#include <cstdint>
#include <cstring>

namespace mgfx {

inline std::uint32_t recordWord(const std::uint8_t* record, std::uint32_t at) {
    std::uint32_t v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
}
inline void setRecordWord(std::uint8_t* record, std::uint32_t at, std::uint32_t v) {
    std::memcpy(record + at, &v, sizeof v);
}
inline float recordFloat(const std::uint8_t* record, std::uint32_t at) {
    float v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
}
inline void setRecordFloat(std::uint8_t* record, std::uint32_t at, float v) {
    std::memcpy(record + at, &v, sizeof v);
}
template <class T>
T* recordPointer(const std::uint8_t* record, std::uint32_t at) {
    T* p;
    std::memcpy(&p, record + at, sizeof p);
    return p;
}
inline void setRecordPointer(std::uint8_t* record, std::uint32_t at, const void* p) {
    std::memcpy(record + at, &p, sizeof p);
}
// The record's kind word (its second word).
inline std::uint32_t recordKind(const std::uint8_t* record) { return recordWord(record, 4); }

// The target of the reference at field, or null when it holds 0.
inline std::uint8_t* resolveReference(std::uint8_t* field) {
    std::int32_t offset;
    std::memcpy(&offset, field, sizeof offset);
    return offset == 0 ? nullptr : field + offset;
}
inline const std::uint8_t* resolveReference(const std::uint8_t* field) {
    return resolveReference(const_cast<std::uint8_t*>(field));
}
// Stores target - field, or 0 for a null target.
inline void storeReference(std::uint8_t* field, const void* target) {
    const std::int32_t offset =
        target == nullptr
            ? 0
            : static_cast<std::int32_t>(static_cast<const std::uint8_t*>(target) - field);
    std::memcpy(field, &offset, sizeof offset);
}

}  // namespace mgfx
