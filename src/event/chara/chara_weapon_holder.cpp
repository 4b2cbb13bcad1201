// The weapon holder: weapon records built from the model's weapon rows and the per-frame
// show/hide of their parts.
#include "event/chara/chara_weapon_holder.h"

#include "event/chara/chara_data_table.h"
#include "scene/chara/chara_base.h"

void CharaWeaponHolder::attach(vantor::VNCharacterBase* owner, std::int32_t modelId) {
    m_owner = owner;
    m_modelId = modelId;
    rebuild();
}

// Node names are resolved to part indices once, here, so this has to run again after the owner's
// parts or the weapon rows change. Clearing comes before the lookup, so a model without rows ends
// up with no records.
void CharaWeaponHolder::rebuild() {
    m_records.clear();
    const std::vector<CharaWeaponEntry>* entries = findCharaWeapons(m_modelId);
    if (entries == nullptr) return;
    m_records.reserve(entries->size());
    for (const CharaWeaponEntry& entry : *entries) {
        Record record;
        record.weaponNo = entry.weaponNo;
        for (int k = 0; k < 8; ++k) {
            const std::string& node = entry.nodes[k];
            if (node.empty()) {
                record.parts[k] = 0;
            } else {
                record.parts[k] = m_owner != nullptr ? m_owner->findPartIndex(node.c_str()) : -1;
            }
        }
        m_records.push_back(record);
    }
}

void CharaWeaponHolder::setAllNodesVisible(bool visible) { m_mask = visible ? 0xFF : 0; }

void CharaWeaponHolder::setNodeVisible(bool visible, std::int32_t node) {
    if (node < 0 || node > 7) return;
    const auto bit = static_cast<std::uint8_t>(1u << node);
    if (visible) {
        m_mask = static_cast<std::uint8_t>(m_mask | bit);
    } else {
        m_mask = static_cast<std::uint8_t>(m_mask & ~bit);
    }
}

void CharaWeaponHolder::setWeaponNo(std::int32_t number) {
    // Values from -128 to 127 survive the cast. apply() compares this byte with the record's
    // 32-bit number.
    m_weaponNo = static_cast<std::int8_t>(number);
}

bool CharaWeaponHolder::isNodeVisible(std::int32_t node) const {
    if (node < 0 || node > 7) return false;
    return (m_mask & (1u << node)) != 0;
}

// Returns the first match. Callers should pass an index above 0, because 0 also matches empty
// slots.
std::int32_t CharaWeaponHolder::slotOf(const Record& record, std::int32_t part) {
    for (std::int32_t k = 0; k < 8; ++k) {
        if (record.parts[k] == part) return k;
    }
    return -1;
}

void CharaWeaponHolder::apply() {
    if (m_modelId < 0 || m_records.empty() || m_owner == nullptr) return;
    const Record* current = nullptr;
    for (const Record& record : m_records) {
        if (record.weaponNo == m_weaponNo) {
            current = &record;
            break;
        }
    }
    // Without a record for the current weapon no part is touched, so the visibility set earlier
    // stays.
    if (current == nullptr) return;
    for (const Record& record : m_records) {
        const bool carried = record.weaponNo == m_weaponNo;
        for (std::int32_t k = 0; k < 8; ++k) {
            const std::int32_t part = record.parts[k];
            // Index 0 also stands for an empty node name, so part 0 is never switched.
            if (part <= 0) continue;
            // A part of another weapon is hidden unless the current record names it too. The mask
            // bit is that of the slot in the record being walked, so a part listed in different
            // slots can get two answers, and the later record's stays.
            const bool shown = isNodeVisible(k) && (carried || slotOf(*current, part) >= 0);
            m_owner->setPartVisibleByIndex(shown, part);
        }
    }
}
