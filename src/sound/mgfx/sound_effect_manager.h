// The graphics library's sound-effect manager: the sound library's manager in one block with the
// object and the table of bank objects that hold its places, counted without a lock. A place
// (group, slot) holds one reference to a header object and one to a data object while their
// payloads are registered there. Game thread.
#pragma once

#include <cstdint>

#include "sound/msnd/msnd_se_types.h"
#include "system/mgfx/resource.h"

namespace msnd {
class CMsndSeManager;
}

namespace mgfx {

class CSoundDevice;
class CSoundBankHeaderData;
class CSoundBankData;
class IMemoryAllocator;

class CSoundEffectManager final : public CResource {
public:
    // Removes every bank, destroys the library's manager and frees the block.
    void onFinalRelease() override;

    // Registers the two payloads at (group, slot); the objects that held the place before are
    // released once the place no longer holds them. False (and no reference kept) when the sound
    // library refuses the bank.
    bool addBank(std::uint32_t group, std::uint32_t slot, CSoundBankHeaderData* header,
                 CSoundBankData* data);
    void removeBank(std::uint32_t group, std::uint32_t slot);
    void removeAllBanks();

    msnd::CMsndSeManager* getManager() const { return m_manager; }
    const msnd::SSeManagerParams& getParams() const { return m_params; }
    CSoundDevice* getDevice() const { return m_device; }

private:
    friend class CSoundDevice;
    struct Place {
        CSoundBankHeaderData* header;
        CSoundBankData* data;
    };
    CSoundEffectManager() = default;
    ~CSoundEffectManager() override = default;
    Place* placeOf(std::uint32_t group, std::uint32_t slot) const;
    // Releases the place's objects unless the library's table still holds them.
    void dropStalePlace(std::uint32_t group, std::uint32_t slot);

    CSoundDevice* m_device = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    msnd::CMsndSeManager* m_manager = nullptr;
    msnd::SSeManagerParams m_params{};
    Place* m_places = nullptr;  // groupCount x banksPerGroup, after the library's manager
};

}  // namespace mgfx
