// The keyed record list of a cloth object: the records (models whose own-body shapes the cloth
// reacts to) registered under a key, so that all records of one key can be dropped at once.
//
// A fixed list of kClothRecordCapacity entries inside the object: no allocation. A record
// registered twice under the same key is kept once. One thread at a time.
#pragma once

#include <cstdint>

namespace mgfx {

class CClothRecordList {
public:
    static constexpr std::uint32_t kClothRecordCapacity = 16;

    // False (nothing kept) for a null record or when the list is full; true when the record is
    // kept under the key, including when it already was.
    bool registerClothRecord(const void* record, std::int32_t key);
    // Removes every entry of the key; the others keep their order.
    void removeClothRecords(std::int32_t key);

    std::uint32_t clothRecordCount() const { return m_count; }
    bool hasClothRecord(const void* record, std::int32_t key) const;

private:
    struct Entry {
        const void* record;
        std::int32_t key;
    };
    Entry m_entries[kClothRecordCapacity] = {};
    std::uint32_t m_count = 0;
};

}  // namespace mgfx
