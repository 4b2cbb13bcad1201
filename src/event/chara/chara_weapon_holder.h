// Which mesh parts of a character's model its weapons show: one record per weapon row of the
// model, the current weapon number and a mask of the eight weapon nodes. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace vantor {
class VNCharacterBase;
}

class CharaWeaponHolder {
public:
    struct Record {
        std::int32_t weaponNo = 0;
        // Part index of Node1..Node8: 0 for an empty node name, -1 when no part matches.
        std::int32_t parts[8] = {};
    };

    // owner = the character whose parts are shown, model = its model id; then rebuild().
    void attach(vantor::VNCharacterBase* owner, std::int32_t modelId);
    // One record per weapon row of the model, in row order.
    void rebuild();
    void setAllNodesVisible(bool visible);
    void setNodeVisible(bool visible, std::int32_t node);
    void setWeaponNo(std::int32_t number);
    // Shows and hides the weapon parts for the current weapon and mask.
    void apply();

    bool anyNodeVisible() const { return m_mask != 0; }
    bool isNodeVisible(std::int32_t node) const;
    // The slot 0..7 of a part index in a record, -1 when absent.
    static std::int32_t slotOf(const Record& record, std::int32_t part);

    vantor::VNCharacterBase* owner() const { return m_owner; }
    std::int32_t modelId() const { return m_modelId; }
    std::int8_t weaponNo() const { return m_weaponNo; }
    std::uint8_t mask() const { return m_mask; }
    const std::vector<Record>& records() const { return m_records; }

private:
    vantor::VNCharacterBase* m_owner = nullptr;
    std::int32_t m_modelId = -1;
    std::vector<Record> m_records;
    std::int8_t m_weaponNo = -1;
    std::uint8_t m_mask = 0xFF;
};
