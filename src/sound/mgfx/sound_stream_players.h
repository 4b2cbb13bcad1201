// The graphics library's two stream players over the sound library's: each in one block with
// its object (the stream player's block starts with its stream buffer), counted without a lock.
// Releasing a player stops it at once before the library's player goes. Game thread.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace msnd {
class CMsndStreamPlayer;
class CMsndInMemoryStreamPlayer;
}  // namespace msnd

namespace mgfx {

class CSoundDevice;
class IMemoryAllocator;

class CSoundStreamPlayer final : public CResource {
public:
    void onFinalRelease() override;
    msnd::CMsndStreamPlayer* getPlayer() const { return m_player; }
    CSoundDevice* getDevice() const { return m_device; }
    // The stream buffer at the start of the block.
    void* getStreamBuffer() const { return m_block; }

private:
    friend class CSoundDevice;
    CSoundStreamPlayer() = default;
    ~CSoundStreamPlayer() override = default;

    CSoundDevice* m_device = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    msnd::CMsndStreamPlayer* m_player = nullptr;
    void* m_block = nullptr;
};

class CSoundInMemoryStreamPlayer final : public CResource {
public:
    void onFinalRelease() override;
    msnd::CMsndInMemoryStreamPlayer* getPlayer() const { return m_player; }
    CSoundDevice* getDevice() const { return m_device; }

private:
    friend class CSoundDevice;
    CSoundInMemoryStreamPlayer() = default;
    ~CSoundInMemoryStreamPlayer() override = default;

    CSoundDevice* m_device = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    msnd::CMsndInMemoryStreamPlayer* m_player = nullptr;
};

// Bytes in front of the in-memory player's library player.
constexpr std::uint32_t kInMemoryPlayerObjectBytes = 96;

}  // namespace mgfx
