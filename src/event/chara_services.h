// The least game characters the UI's model nodes ask for: one character base per character
// number, shared by every holder of that number and deleted at its last release. A character
// has no resources yet; it is placed into the asking scene manager's render list 0, and its
// motions play on its motion controller. The program's entry installs these services for the
// run.
//
// Beside them, the game's own characters (Chara) that screens and events acquire by character
// id: one per id, shared by its holders, deleted at the last release or when the registries are
// emptied. They come from the default heap (object tag). Provisional: a character has no
// resources yet. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/model/ui_chara_services.h"

class Chara;

namespace mgfx {
class CScene;
}

namespace vantor {

class EventCharaServices : public UICharaServices {
public:
    EventCharaServices() = default;
    // Deletes the characters still held.
    ~EventCharaServices() override;
    EventCharaServices(const EventCharaServices&) = delete;
    EventCharaServices& operator=(const EventCharaServices&) = delete;

    // Null for a negative number or when memory fails.
    VNCharacterBase* acquireChara(std::int32_t number, VNSceneManager* scene) override;
    // A handle these services did not give out is only cleared.
    void releaseChara(VNCharacterBase*& handle) override;
    void playCharaMotionRaw(VNCharacterBase* handle, std::int32_t motion, float blendTime,
                            float start, float end, bool loop, float speed) override;

    // Deletes every character and frees the list (handles given out become invalid).
    void releaseAll();
    // How many holders the number's character has (0 when it does not exist).
    std::int32_t holders(std::int32_t number) const;
    std::size_t characterCount() const { return m_entries.size(); }

private:
    struct Entry {
        std::int32_t number;
        VNCharacterBase* character;
        std::int32_t holders;
    };
    std::vector<Entry> m_entries;
};

// Installs the process-wide event character services for the UI (the program's entry calls it
// once at start-up). Whatever is still held when an engine heap retires is deleted then.
void installEventCharaServices();

}  // namespace vantor

// The Chara of the character id, made when none lives, with one more holder; parent is the scene
// whose shaders it binds (may be null). The three placement words are kept for the placed
// forms (0, -1, 0: no placement). Null for a negative id or when memory fails.
Chara* acquireChara(std::int32_t charaId, mgfx::CScene* parent, std::int32_t placement = 0,
                    std::int32_t placementIndex = -1, std::int32_t placementFlags = 0);
// Drops one holder and clears the handle; the last holder deletes the character. A handle that
// was not acquired (or is null) is only cleared.
void releaseChara(Chara*& handle);
// Plays raw motion n of the character's motion controller with the six values as given; null
// does nothing.
void playCharaMotionRaw(Chara* handle, std::int32_t motion, float blendTime, float start, float end,
                        bool loop, float speed);
// Deletes every living Chara (handles still held become invalid) and empties both registry
// lists.
void emptyAllCharaRegistries();
// How many Charas live, and the holders of an id's (0 when none lives).
std::size_t liveCharaCount();
std::int32_t charaHolders(std::int32_t charaId);
