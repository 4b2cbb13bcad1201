// The character factory: the game's characters (Chara) that screens, events and the UI's model
// nodes acquire by character id, each built from its Chara.xml and CharaBase.xml rows. A
// registered Chara (player, active party) is shared and only reset on release; any other belongs
// to its acquirer and is deleted on release. They come from the default heap (object tag). The
// program's entry installs the UI side of these services for the run. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "event/chara/chara_registry.h"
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
    // How many holders these services have of the number's Charas (0 when none).
    std::int32_t holders(std::int32_t number) const;
    // How many Charas these services hold.
    std::size_t characterCount() const { return m_entries.size(); }

    // Forgets every holding without releasing (the Charas were deleted elsewhere); frees the
    // list.
    void forgetAll() { std::vector<Entry>().swap(m_entries); }
    // Forgets the holdings of one Chara without releasing it (it is being deleted).
    void forget(const Chara* chara);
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

// What getOrCreateChara is asked for.
struct CharaCreateRequest {
    std::int32_t requestTag = 0;  // carried by every resource request of the character
    bool noPlayerEntry = false;   // never builds the player's registry entry
    std::int32_t charaId = -1;
    std::int32_t modelId = -1;
    mgfx::CScene* scene = nullptr;  // for the first update; null leaves the attachments unbuilt
    std::int32_t motionSet = -1;    // Motion1..Motion3 (0..2), -1 none
    std::int32_t weaponNo = -1;
    bool deferUpdate = false;  // the first update and the attachments are left to the caller
};

// A new Chara of the character built from its rows, never registered: identities, event
// receivers, the fixed offset of transform record 2 (translation (0, High, 0), scale Size),
// bounding scale, shadow, weapon holder and weapon number, the model package (with the
// character's resource group word) and texture requests, the motion set's package, and the
// neck (over the model's neck bones) and facial packages when their files exist; then, unless
// deferUpdate or quitting, its first update in the scene and, with a scene, its attachments. An
// empty column or a missing file leaves the part it gives unset. Null when memory fails.
Chara* createChara(std::int32_t requestTag, std::int32_t charaId, std::int32_t modelId,
                   mgfx::CScene* scene, std::int32_t motionSet, std::int32_t weaponNo,
                   bool deferUpdate);

// The registered Chara of the id (the player's entry is built first when list 0 has none),
// updated into the scene unless deferUpdate, with its attachments, weapon number and cull flag
// set (motionSet unused); else a new unregistered one from createChara. Null for a negative id
// or when memory fails.
Chara* getOrCreateChara(const CharaCreateRequest& request);
// The request for the character id with its model from the data rows.
CharaCreateRequest charaRequestOf(std::int32_t charaId, mgfx::CScene* scene, std::int32_t motionSet,
                                  std::int32_t weaponNo, bool deferUpdate);
// getOrCreateChara with request tag 0, the player entry allowed and the id's model.
Chara* acquireChara(std::int32_t charaId, mgfx::CScene* scene, std::int32_t motionSet = 0,
                    std::int32_t weaponNo = -1, bool deferUpdate = false);
// The same; the second operand has no effect.
Chara* acquireCharaSimple(std::int32_t charaId, std::int32_t ignored, mgfx::CScene* scene,
                          std::int32_t motionSet, std::int32_t weaponNo, bool deferUpdate);
// Gives a Chara back and clears the handle: a Chara that is itself in a registry list is reset
// and stays there; any other Chara the factory made is deleted. A handle the factory did not
// make (or null) is only cleared.
void releaseChara(Chara*& handle);
// Deletes a Chara the factory made (nothing for any other); the registry's lists use it.
void destroyFactoryChara(Chara* chara);
// Plays raw motion n of the character's motion controller with the six values as given
// (vantor::playCharacterMotion); null does nothing.
void playCharaMotionRaw(Chara* handle, std::int32_t motion, float blendTime, float start, float end,
                        bool loop, float speed);
// How many Charas the factory made are living, and how many of them have the id.
std::size_t liveCharaCount();
std::int32_t charaHolders(std::int32_t charaId);
