// The graphics library's sound device: the sound library's device core in one block with the
// object, shared by slot through the device table (slot 0 is the engine's), counted under the
// graphics system's lock. createSoundDevice answers the slot's device with a reference added,
// making it first when the slot is empty; the last release destroys the core (when owned),
// clears the slot and frees the block. Game thread, except the counts.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace msnd {
class CMsndDeviceCore;
struct SDeviceCoreParams;
struct SSeManagerParams;
}  // namespace msnd

namespace mgfx {

class IMemoryAllocator;
class IInputStream;
class CSoundEffectManager;
class CSoundBankHeaderData;
class CSoundBankData;
class CSoundStreamset;
class CSoundStreamPlayer;
class CSoundInMemoryStreamPlayer;

constexpr int kSoundDeviceSlots = 4;

// The players' descriptions a device keeps (the sound library's records are built from them).
struct SSoundStreamPlayerDesc {
    std::uint32_t reserved = 0;
    std::uint32_t bufferBytes = 0;  // stream buffer
    void* buffer = nullptr;         // filled per player
    std::uint8_t outputSelector = 1;
};
struct SSoundInMemoryPlayerDesc {
    std::uint32_t reserved = 0;
    std::uint32_t voices = 0;
    std::uint32_t reserved2 = 0;
    std::uint32_t bufferBytes = 0;  // 0: the library's default
    std::uint8_t outputSelector = 1;
};

struct SSoundDeviceDesc {
    // When set, this device goes into the slot (with a reference) and nothing is created.
    class CSoundDevice* existingDevice = nullptr;
    // The core's parameters (null: the defaults of the sound library).
    const msnd::SDeviceCoreParams* params = nullptr;
    // When set, this core is used as it is and not destroyed with the device.
    msnd::CMsndDeviceCore* externalCore = nullptr;
};

class CSoundDevice : public CSafeResource {
public:
    void onFinalRelease() override;
    msnd::CMsndDeviceCore* getCore() const;
    int getSlot() const;
    // The per-frame update (mask as the sound library's update takes it).
    void update(std::uint32_t mask);

    // The resources below each take one block from the allocator (null: the graphics system's),
    // hold a reference to this device, and come with one reference of their own; null on any
    // failure, with nothing left allocated.

    // The stream buffer (0x80000 bytes), the player and the library's player in one block.
    CSoundStreamPlayer* createStreamPlayer(IMemoryAllocator* allocator);
    // voices 1..4 (the description's default is 4).
    CSoundInMemoryStreamPlayer* createInMemoryStreamPlayer(std::uint32_t voices,
                                                           IMemoryAllocator* allocator);
    CSoundEffectManager* createEffectManager(const msnd::SSeManagerParams* desc,
                                             IMemoryAllocator* allocator);
    // A ".wh2" / ".wb2" file read from the stream: the 12 framing bytes, then the payload.
    CSoundBankHeaderData* createBankHeader(IInputStream* stream, IMemoryAllocator* allocator);
    CSoundBankData* createBankData(IInputStream* stream, IMemoryAllocator* allocator);

    // Stream sets: the header read from the stream, the streams from a file opened by path
    // (priority 0: plain open), from a memory block, from an open file-system handle, or from the
    // rest of the header stream itself (its offsets count from the file's first byte).
    CSoundStreamset* createStreamSetFromFile(IInputStream* header, const char* path,
                                             std::uint32_t priority, IMemoryAllocator* allocator);
    CSoundStreamset* createStreamSetFromMemory(IInputStream* header, const void* block,
                                               std::uint32_t size, IMemoryAllocator* allocator);
    CSoundStreamset* createStreamSetFromView(IInputStream* header, std::uint64_t handle,
                                             IMemoryAllocator* allocator);
    CSoundStreamset* createStreamSet(IInputStream* header, IMemoryAllocator* allocator);

    // The players' descriptions (the buffer pointer is filled per stream player).
    const SSoundStreamPlayerDesc& streamPlayerDesc() const { return m_streamPlayerDesc; }
    const SSoundInMemoryPlayerDesc& inMemoryPlayerDesc() const { return m_inMemoryPlayerDesc; }
    bool ownsCore() const { return m_ownsCore != 0; }
    IMemoryAllocator* getAllocator() const { return m_allocator; }

private:
    friend CSoundDevice* createSoundDevice(int, const SSoundDeviceDesc*, IMemoryAllocator*);
    CSoundDevice() = default;
    ~CSoundDevice() override = default;

    IMemoryAllocator* m_allocator = nullptr;
    msnd::CMsndDeviceCore* m_core = nullptr;
    std::uint8_t m_slot = 0;
    std::uint8_t m_ownsCore = 0;
    SSoundStreamPlayerDesc m_streamPlayerDesc{};
    SSoundInMemoryPlayerDesc m_inMemoryPlayerDesc{};
};

// Bytes of a stream player's stream buffer.
constexpr std::uint32_t kSoundStreamBufferBytes = 0x80000;
constexpr std::uint32_t kDefaultInMemoryVoices = 4;

// The device with one reference added, or null (slot outside the table, allocator not ready,
// the core refused).
CSoundDevice* createSoundDevice(int slot, const SSoundDeviceDesc* desc,
                                IMemoryAllocator* allocator);
// The slot's device without a reference, or null.
CSoundDevice* getSoundDevice(int slot);

}  // namespace mgfx
