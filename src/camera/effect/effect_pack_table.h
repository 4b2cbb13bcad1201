// The effect pack table: which numbered effect pack belongs to a character and which to an
// event, read from the coded XML table "Saves/effect/eff_pack_data.xml". One table serves the
// whole run; it is created, and reads its file, on first use and is never deleted.
#pragma once

#include <cstdint>
#include <map>
#include <string>

inline constexpr char kEffectPackTableFile[] = "Saves/effect/eff_pack_data.xml";
// Room the decoder may use beyond the coded file.
inline constexpr std::uint32_t kEffectPackTableSlack = 0x40000;

// One row of the file, in column order.
struct EffectPackRow {
    std::int32_t packNo = 0;   // "pack_no"
    std::int32_t tagType = 0;  // "tag_type": 0 character, 1 event, others ignored
    std::string tag;           // "tag"
};

class EffectPackTable {
public:
    // The run's table, loaded from the file when first asked for (empty when it cannot be read).
    static EffectPackTable& instance();

    EffectPackTable() = default;

    // Reads the file and refills both maps; a later row with the same key overwrites an earlier
    // one, and an unknown tag is stored under -1. False, leaving the maps as they were, when the
    // file is missing or does not parse.
    bool load();
    // The pack of a character index or an event index; -1 when the index has none.
    std::int32_t packForChara(std::int32_t chara) const;
    std::int32_t packForEvent(std::int32_t event) const;

    const std::map<std::int32_t, std::int32_t>& charaPacks() const { return m_charaPacks; }
    const std::map<std::int32_t, std::int32_t>& eventPacks() const { return m_eventPacks; }

private:
    std::map<std::int32_t, std::int32_t> m_charaPacks;
    std::map<std::int32_t, std::int32_t> m_eventPacks;
};
