// The least game characters the UI's model nodes ask for: one character base per character
// number, shared by every holder of that number and deleted at its last release. A character
// has no resources yet; it is placed into the asking scene manager's render list 0, and its
// motions play on its motion controller. The program's entry installs these services for the
// run. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/model/ui_chara_services.h"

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
