// What the system data asks of doll making: the costume tables' records that give the costumes
// owned and worn from the start, and the costume slot of a character. The program's entry
// installs doll making's answers; tests install their own. The neutral services have no records
// and no slots. Game thread only.
#pragma once

#include <cstdint>

// The character costume record: who it dresses and what that character wears by default.
struct CharaCostumeDefaults {
    std::int32_t character = -1;
    std::int32_t costume = 0;
    std::int32_t accHead = 0;
    std::int32_t accFace = 0;
};

class SystemDataServices {
public:
    virtual ~SystemDataServices() = default;
    // The first field of costume record 0..2, head accessory record 0 and face accessory record
    // 0 (0: owned from the start); false when the record does not exist.
    virtual bool costumeRecordField(std::int32_t, std::int32_t&) { return false; }
    virtual bool headAccessoryRecordField(std::int32_t, std::int32_t&) { return false; }
    virtual bool faceAccessoryRecordField(std::int32_t, std::int32_t&) { return false; }
    // Character costume record 0; false when it does not exist.
    virtual bool charaCostumeRecord(std::int32_t, CharaCostumeDefaults&) { return false; }
    // The costume slot 0..7 of a character; -1 when it has none.
    virtual std::int32_t costumeSlotOf(std::int32_t) { return -1; }
};

// The installed services (the neutral ones when none is installed).
SystemDataServices& systemDataServices();
// Installs services that outlive their use; null restores the neutral ones.
void setSystemDataServices(SystemDataServices* services);
