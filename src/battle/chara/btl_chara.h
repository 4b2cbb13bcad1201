// One participant of a battle: a party member or a monster with its scene character.
//
// Provisional: the least battle character, until the battle characters land. It keeps its kind,
// row, member or monster id, battle id, standing flag, home and facing, and the scene character
// the character factory makes for its character number (a member's index; a monster's id + 16),
// which it places in the battle scene at its home. For the cameras it answers as a CameraChara.
// Game thread only.
#pragma once

#include <cstdint>

#include "camera/camera/camera_chara.h"
#include "gfx/model/gfx_math.h"

class Chara;

namespace vantor {
class VNSceneManager;
}

enum BtlCharaKind : std::int32_t {
    kBtlCharaParty = 0,
    kBtlCharaMonster = 1,
};

class BtlChara : public CameraChara {
public:
    // A monster's row in the character tables is its id plus this.
    static constexpr std::int32_t kMonsterCharaOffset = 16;
    // Target filter bits this form tests; the other bits pass.
    static constexpr std::uint32_t kFlagAlive = 0x1;
    static constexpr std::uint32_t kFlagDown = 0x2;

    // kindId: the member index (party) or the monster id; row: the formation slot (party) or the
    // index among the battle's monsters.
    BtlChara(std::int32_t kind, std::int32_t row, std::int32_t kindId);
    // Leaves the scene and gives the scene character back.
    ~BtlChara() override;
    BtlChara(const BtlChara&) = delete;
    BtlChara& operator=(const BtlChara&) = delete;

    std::int32_t getKind() const { return m_kind; }
    std::int32_t charaNo() const;

    // Makes the scene character for the scene (not owned). Deferred: made without a scene and
    // placed by placeInScene once loaded; otherwise placed at once (its models loaded).
    void loadSceneChara(vantor::VNSceneManager* scene, bool deferred);
    // Places a loaded deferred character in the scene at its home; answers whether its model
    // request has ended (loaded or failed). Without a scene character: true.
    bool placeInScene();
    // Removes the scene character from the scene and gives it back.
    void releaseSceneChara();

    // Home and facing (yaw, radians); a placed character moves there.
    void setHome(const Vector4& position, float yaw);
    // Advances a placed scene character.
    void update(float dt);
    // Shows or hides the scene character.
    void setVisible(bool visible);
    // The model and every part shown.
    void showAllParts();
    // The end of the battle's work; counted.
    void endBattleWork() { ++endBattleWorkCalls; }
    // 0x1 standing, 0x2 down; 0 passes every character.
    bool matchesTargetFlags(std::uint32_t flags) const;

    // The camera's view: point 0 the position; 1..25 the scene character's reference points.
    Vector4 getReferencePoint(std::int32_t kind) const override;
    Vector4 getRotation() const override;
    float getHeading() const override;
    std::int32_t getDataRow() const override { return charaNo(); }

    std::int32_t row;
    std::int32_t kindId;
    std::int32_t id = -1;  // the battle id, given by the manager
    bool alive = true;
    Vector4 home{0.0f, 0.0f, 0.0f, 0.0f};
    float homeYaw = 0.0f;
    Chara* sceneChara = nullptr;
    // False while a deferred scene character waits for its models.
    bool placed = true;
    std::int32_t endBattleWorkCalls = 0;

private:
    void attach();
    void placeAtHome();

    std::int32_t m_kind;
    vantor::VNSceneManager* m_scene = nullptr;  // not owned
    bool m_deferred = false;
};
