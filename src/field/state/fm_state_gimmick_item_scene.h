// The gimmicks that play a short scene and then hand their items to the multi-item hand-over
// (type 18) with their own collect kind: the well (type 30; the pick spot of data row 27 is its
// variant), the water spot (29), the item-use spot (27) and the breakable object (16).
//
// Well: a built event of the player (MOTION_WELL with sound 295 and a voice, or MOTION_PICK with
// sound 293 and no voice for the pick variant), then kind 6. Water: the voice only, then kind 5.
// Item-use spot: a built event with MOTION_F_ITEM, then kind 7; the gimmick stays as it is. Each
// finishes in the update in which it is on top again after the hand-over. Leaving after a
// hand-over, the well and the water spot hide and disable their gimmick and set its respawn day.
//
// Breakable object: the gimmick's character is swapped for object 624, whose model plays its
// motion 0 once under three dust effects, with sound 294; the items then go by kind 3, and the
// state needs one frame more. Without the gimmick, the object or its model the motion and the
// effects are skipped. Leaving, the gimmick is disabled but stays visible. The break's calls go
// through a link (FMBreakObjLink) that tests replace. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "field/data/fm_data_collect.h"
#include "field/state/fm_state_core.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {
class IMemoryAllocator;
}
namespace vantor {
class VNCharacterBase;
}
template <class T>
class UtilMode;

namespace fm_item_scene {
constexpr std::int32_t kMotionWell = 66;
constexpr std::int32_t kMotionPick = 60;
constexpr std::int32_t kMotionFItem = 62;
constexpr std::int32_t kWellSound = 295;
constexpr std::int32_t kPickSound = 293;
constexpr std::int32_t kBreakSound = 294;
constexpr std::int32_t kVoiceSlot = 1;
// The voices by the first party character's costume: default, then any other.
constexpr std::int32_t kVoiceDefaultFirst = 11902;
constexpr std::int32_t kVoiceDefaultLast = 11903;
constexpr std::int32_t kVoiceOtherFirst = 11904;
constexpr std::int32_t kVoiceOtherLast = 11905;
constexpr std::int32_t kKindBreak = 3;
constexpr std::int32_t kKindWater = 5;
constexpr std::int32_t kKindWell = 6;
constexpr std::int32_t kKindUni = 7;
constexpr std::int32_t kBreakChara = 624;

// The built event's command list of the well (or its pick variant) and of the item-use spot.
std::vector<std::int32_t> wellCommands(bool pickVariant);
std::vector<std::int32_t> uniCommands();
// The costume voice on slot 1; the number played.
std::int32_t playCostumeVoice();
}  // namespace fm_item_scene

// The calls of the break. The default reaches the gimmick, character and effect cores.
class FMBreakObjLink {
public:
    virtual ~FMBreakObjLink() = default;
    // The gimmick's present character released and deleted, a field object of the character
    // (variant 0) made for it at the gimmick's position; its model, or null without the
    // gimmick, the object or a model. origin: the model's position raised by half the length
    // of its extent.
    virtual vantor::VNCharacterBase* replaceModel(std::int32_t gimmickId, std::int32_t charaId,
                                                  Vector4& origin);
    // The model's motion 0 once from start to end (blend 0, speed 1).
    virtual void playMotion(vantor::VNCharacterBase& model);
    // An effect with its scale, start value and colour (0..1).
    virtual void spawnEffect(std::int32_t number, const Vector4& at, const Vector4& scale,
                             float startValue, const Vector4& colour);
};
FMBreakObjLink& fmBreakObjLink();
// The link must outlive its install; null installs the default one.
void setFMBreakObjLink(FMBreakObjLink* link);

// The steps the well, water and item-use spot share: the scene (0) and the hand-over (1).
class FMStateGimmickItemScene : public FMIState {
public:
    enum Step : std::int32_t { kStepScene = 0, kStepHandOver = 1 };

    ~FMStateGimmickItemScene() override;
    FMStateGimmickItemScene(const FMStateGimmickItemScene&) = delete;
    FMStateGimmickItemScene& operator=(const FMStateGimmickItemScene&) = delete;

    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    // -1 before begin.
    std::int32_t step() const;

    std::int32_t gimmickId = -1;
    std::vector<TreasureItem> entries;
    // The hand-over was requested and has run.
    bool handedOver = false;

protected:
    FMStateGimmickItemScene(const char* className, std::int32_t type, std::int32_t kind);
    // The scene's start; answers whether a built event runs (the step then waits for it).
    virtual bool startScene() = 0;

private:
    void enterScene();
    std::int32_t updateScene(float dt);
    void enterHandOver();
    std::int32_t updateHandOver(float dt);
    void drawWorld();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateGimmickItemScene>* m_mode = nullptr;  // owned; default heap, object tag
    std::int32_t m_type;
    std::int32_t m_kind;
    bool m_waitsForEvent = false;
};

class FMStateGimmickWell : public FMStateGimmickItemScene {
public:
    FMStateGimmickWell() : FMStateGimmickItemScene("FMStateGimmickWell", 30, 6) {}
    // Control back; after the hand-over hidden, disabled and its respawn day; characters run.
    ~FMStateGimmickWell() override;
    FMStateGimmickWell(const FMStateGimmickWell&) = delete;
    FMStateGimmickWell& operator=(const FMStateGimmickWell&) = delete;

    // The gimmick's data row is 27: the pick motion and sound, no voice.
    bool pickVariant = false;

protected:
    bool startScene() override;
};

class FMStateGimmickWater : public FMStateGimmickItemScene {
public:
    FMStateGimmickWater() : FMStateGimmickItemScene("FMStateGimmickWater", 29, 5) {}
    // After the hand-over hidden, disabled and its respawn day; characters run.
    ~FMStateGimmickWater() override;
    FMStateGimmickWater(const FMStateGimmickWater&) = delete;
    FMStateGimmickWater& operator=(const FMStateGimmickWater&) = delete;

protected:
    bool startScene() override;
};

class FMStateGimmickUni : public FMStateGimmickItemScene {
public:
    FMStateGimmickUni() : FMStateGimmickItemScene("FMStateGimmickUni", 27, 7) {}
    // Control back; characters run; the gimmick unchanged.
    ~FMStateGimmickUni() override;
    FMStateGimmickUni(const FMStateGimmickUni&) = delete;
    FMStateGimmickUni& operator=(const FMStateGimmickUni&) = delete;

protected:
    bool startScene() override;
};

class FMStateGimmickBreakObj : public FMIState {
public:
    enum Step : std::int32_t { kStepBreak = 0, kStepHandOver = 1, kStepLast = 2 };
    struct BreakEffect {
        std::int32_t number;
        Vector4 scale;
        float startValue;
        Vector4 colour;  // 0..1
    };
    static const BreakEffect kEffects[3];

    FMStateGimmickBreakObj();
    // A begun state disables the gimmick (it stays visible).
    ~FMStateGimmickBreakObj() override;
    FMStateGimmickBreakObj(const FMStateGimmickBreakObj&) = delete;
    FMStateGimmickBreakObj& operator=(const FMStateGimmickBreakObj&) = delete;

    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    std::int32_t step() const;

    std::vector<TreasureItem> entries;
    // The model that shows the break; null without one.
    vantor::VNCharacterBase* breakTarget = nullptr;
    std::int32_t gimmickId = -1;

private:
    void enterBreak();
    std::int32_t updateBreak(float dt);
    void enterHandOver();
    std::int32_t updateHandOver(float dt);
    std::int32_t updateLast(float dt);
    void drawWorld();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateGimmickBreakObj>* m_mode = nullptr;  // owned; default heap, object tag
    bool m_begun = false;
};
