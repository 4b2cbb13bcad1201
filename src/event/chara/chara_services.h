// The game's characters (Chara) that screens, events and the UI's model nodes acquire by
// character id, each built from its Chara.xml and CharaBase.xml rows: one per id, shared by its
// holders, deleted at the last release or when the registries are emptied. They come from the
// default heap (object tag). The program's entry installs the UI side of these services for the
// run. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/model/ui_chara_services.h"

class Chara;

namespace mgfx {
class CScene;
}

namespace vantor {

// What the UI's model nodes acquire: the Chara of the number (a character id) placed into the
// asking scene manager's render list 0. Each holder given out here is one holder of that Chara.
class EventCharaServices : public UICharaServices {
public:
    EventCharaServices();
    // Drops the holders it still has.
    ~EventCharaServices() override;
    EventCharaServices(const EventCharaServices&) = delete;
    EventCharaServices& operator=(const EventCharaServices&) = delete;

    // Null for a negative number or when memory fails.
    VNCharacterBase* acquireChara(std::int32_t number, VNSceneManager* scene) override;
    // A handle these services did not give out is only cleared.
    void releaseChara(VNCharacterBase*& handle) override;
    void playCharaMotionRaw(VNCharacterBase* handle, std::int32_t motion, float blendTime,
                            float start, float end, bool loop, float speed) override;

    // Drops every holder these services have.
    void releaseAll();
    // How many holders these services have of the number's Chara (0 when none).
    std::int32_t holders(std::int32_t number) const;
    // How many Charas these services hold.
    std::size_t characterCount() const { return m_entries.size(); }

    // Forgets every holding without releasing (the Charas were deleted elsewhere); frees the
    // list.
    void forgetAll() { std::vector<Entry>().swap(m_entries); }
    // The next services that hold Charas (they are linked while they live).
    EventCharaServices* nextServices() const { return m_next; }

private:
    struct Entry {
        Chara* chara;
        std::int32_t holders;
    };
    std::vector<Entry> m_entries;
    EventCharaServices* m_next = nullptr;
};

// Installs the process-wide event character services for the UI (the program's entry calls it
// once at start-up). Whatever is still held when an engine heap retires is deleted then.
void installEventCharaServices();

}  // namespace vantor

// A new Chara of the character built from its rows (never shared): identities, event receivers,
// the fixed offset of transform record 2 (translation (0, High, 0), scale Size), bounding scale,
// shadow, weapon holder and weapon number, the model package (with the character's resource
// group word) and texture requests, the motion set's package, and the neck (over the model's
// neck bones) and facial packages when their files exist; then, unless deferUpdate, its first
// update in the scene and, with a scene, its attachments. An empty column or a missing file
// leaves the part it gives unset. Null when memory fails.
Chara* createChara(std::int32_t requestTag, std::int32_t charaId, std::int32_t modelId,
                   mgfx::CScene* scene, std::int32_t motionSet, std::int32_t weaponNo,
                   bool deferUpdate);

// The Chara of the character id, made by createChara (model charaModelIdOf (charaId)) when none
// lives, with one more holder; scene is the scene whose shaders it binds (may be null).
// motionSet (0..2, -1 none), weaponNo and deferUpdate serve a new Chara only. Null for a
// negative id or when memory fails.
Chara* acquireChara(std::int32_t charaId, mgfx::CScene* scene, std::int32_t motionSet = 0,
                    std::int32_t weaponNo = -1, bool deferUpdate = false);
// Drops one holder and clears the handle; the last holder deletes the character. A handle that
// was not acquired (or is null) is only cleared.
void releaseChara(Chara*& handle);
// Plays raw motion n of the character's motion controller with the six values as given
// (vantor::playCharacterMotion); null does nothing.
void playCharaMotionRaw(Chara* handle, std::int32_t motion, float blendTime, float start, float end,
                        bool loop, float speed);
// Deletes every living Chara (handles still held become invalid) and empties both registry
// lists.
void emptyAllCharaRegistries();
// How many Charas live, and the holders of an id's (0 when none lives).
std::size_t liveCharaCount();
std::int32_t charaHolders(std::int32_t charaId);
