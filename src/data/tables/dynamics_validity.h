// Dynamics validity lists: per character base and motion, the cloth pieces and bone chains
// ("strings") forced on or off while that motion plays, read from one plain XML file per
// character base in "Saves/chara/dynamics_validity/".
//
// The lists are a singleton (created and destroyed by their owner, the start-up loaders). An
// unknown character-base or motion tag lands under key -1, which no character asks for. Loaded
// on the loading thread, read on the game thread afterwards; no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "app/memory/singleton.h"

namespace mgfx {
class IMemoryAllocator;
}

namespace vantor {

// One motion's lists; -1 where the file gives no number.
struct DynamicsValidityEntry {
    static constexpr std::int32_t kSlots = 10;
    std::int32_t enableCloth[kSlots];
    std::int32_t disableCloth[kSlots];
    std::int32_t enableString[kSlots];
    std::int32_t disableString[kSlots];
};

// One character base's entries by motion index.
using DynamicsValidityTable = std::map<std::int32_t, DynamicsValidityEntry>;

class DynamicsValidityXml : public VNSingleton<DynamicsValidityXml> {
public:
    static constexpr const char* kFolder = "Saves/chara/dynamics_validity";
    // checkCloth / checkString answers.
    static constexpr std::int32_t kLeaveDefault = 0;
    static constexpr std::int32_t kForceOn = 1;
    static constexpr std::int32_t kForceOff = 2;

    DynamicsValidityXml();
    ~DynamicsValidityXml() override;
    DynamicsValidityXml(const DynamicsValidityXml&) = delete;
    DynamicsValidityXml& operator=(const DynamicsValidityXml&) = delete;

    // The owner's creation (default heap) when there is no instance; the instance or null when
    // out of memory. destroy deletes one made here.
    static DynamicsValidityXml* create();
    static void destroy();

    // Empties the lists, then loads every file of the folder whose name contains ".xml" (in
    // listing order) into the table of its base. False when the folder cannot be listed or a
    // file cannot be read or parsed (that file's table keeps what it held; the others load).
    bool load();
    // load, answering true.
    bool reload();
    // Frees every per-character table.
    void clear();

    // The table of a character-base index, or null.
    const DynamicsValidityTable* find(std::int32_t charaBase) const;
    std::size_t tableCount() const { return m_tables.size(); }

    // Reads one plain XML file ("ROOT:" + path) into the table: on success the table holds
    // exactly the file's rows; on failure it is left as it was.
    static bool loadFile(const char* path, DynamicsValidityTable& table);
    // The same from XML text in memory.
    static bool parseText(const char* text, std::size_t length, DynamicsValidityTable& table);

    // The entry of a motion, or null (also for a null table).
    static const DynamicsValidityEntry* findMotion(const DynamicsValidityTable* table,
                                                   std::int32_t motion);
    // 1 when the number is forced on, 2 when forced off, 0 otherwise; position by position,
    // the enable list before the disable list.
    static std::int32_t checkCloth(const DynamicsValidityEntry& entry, std::int32_t cloth);
    // The same over the chain lists; position (when not null) gets the matching position, or
    // 10 when none matched.
    static std::int32_t checkString(const DynamicsValidityEntry& entry, std::int32_t chain,
                                    std::int32_t* position);

private:
    // A table from the default heap and the heap it goes back to.
    struct Held {
        DynamicsValidityTable* table = nullptr;
        mgfx::IMemoryAllocator* heap = nullptr;
    };
    // The table stored under the index, made empty when there is none; null when out of memory.
    DynamicsValidityTable* tableFor(std::int32_t charaBase);

    std::map<std::int32_t, Held> m_tables;
};

}  // namespace vantor
