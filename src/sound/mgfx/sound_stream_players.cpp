// The stream player and the in-memory stream player.
#include "sound/mgfx/sound_stream_players.h"

#include <new>

#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_forwarding.h"
#include "sound/mgfx/sound_resource_detail.h"

namespace mgfx {

// Creates and destroys the two stream players, each placed in one aligned allocation with the
// sound library's player behind the object. A creator asks the library for its size, allocates,
// lets the library build its player inside the block, and constructs the object after that has
// succeeded. The new object holds a reference to the device. The final release goes the other way:
// stop, destroy, run the destructor, free the block and drop the device. Both creators read and
// write the device's descriptor fields.
static_assert(sizeof(CSoundInMemoryStreamPlayer) <= kInMemoryPlayerObjectBytes);
// The library's player starts right behind these bytes, so it is aligned only while the count
// stays a multiple of the block alignment.
static_assert(kInMemoryPlayerObjectBytes % sound_detail::kBlockAlignment == 0);

// Every voice of an in-memory player.
constexpr std::uint32_t kAllInMemoryVoices = 15;

CSoundStreamPlayer* CSoundDevice::createStreamPlayer(IMemoryAllocator* allocator) {
    allocator = sound_detail::readyAllocator(allocator);
    if (allocator == nullptr) return nullptr;
    // The block holds the buffer, the object, then the library's player; rounding the buffer up
    // keeps the object behind it aligned.
    const std::size_t bufferBytes =
        sound_detail::roundUp(m_streamPlayerDesc.bufferBytes, sound_detail::kBlockAlignment);
    const std::size_t objectBytes = sound_detail::objectBytes<CSoundStreamPlayer>();
    // The size is asked before any block exists, so the buffer pointer is null here and is filled
    // in before the create call.
    msnd::SStrPlayerParams params{m_streamPlayerDesc.bufferBytes, nullptr,
                                  m_streamPlayerDesc.outputSelector};
    const std::size_t playerBytes = streamPlayerGetCreateSize(&params);
    void* block =
        allocator->allocateAligned(bufferBytes + objectBytes + playerBytes,
                                   sound_detail::kBlockAlignment, &sound_detail::kObjectInfo);
    if (block == nullptr) return nullptr;
    auto* bytes = static_cast<std::uint8_t*>(block);
    m_streamPlayerDesc.buffer = block;
    params.buffer = block;
    msnd::CMsndStreamPlayer* player = nullptr;
    // No object exists and no device reference is held yet, so freeing the block undoes
    // everything.
    if (streamPlayerCreate(&player, m_core, &params, bytes + bufferBytes + objectBytes,
                           playerBytes) != 0 ||
        player == nullptr) {
        allocator->free(block);
        return nullptr;
    }
    auto* object = new (bytes + bufferBytes) CSoundStreamPlayer();
    object->m_device = this;
    object->m_allocator = allocator;
    object->m_player = player;
    object->m_block = block;
    addRef();
    object->addRef();
    return object;
}

void CSoundStreamPlayer::onFinalRelease() {
    streamPlayerStop(m_player, 0, 0);
    streamPlayerDestroy(m_player);
    m_player = nullptr;
    // The members are gone after the destructor, so the pointers still needed are copied out
    // first.
    CSoundDevice* device = m_device;
    IMemoryAllocator* allocator = m_allocator;
    void* block = m_block;
    this->~CSoundStreamPlayer();
    // The object lies behind the buffer, so the block's start is freed and not this.
    allocator->free(block);
    device->release();
}

CSoundInMemoryStreamPlayer* CSoundDevice::createInMemoryStreamPlayer(std::uint32_t voices,
                                                                     IMemoryAllocator* allocator) {
    m_inMemoryPlayerDesc.voices = voices;
    allocator = sound_detail::readyAllocator(allocator);
    if (allocator == nullptr) return nullptr;
    const msnd::SInMemoryStreamPlayerParams params{
        m_inMemoryPlayerDesc.reserved, m_inMemoryPlayerDesc.voices,
        m_inMemoryPlayerDesc.bufferBytes, m_inMemoryPlayerDesc.outputSelector};
    const std::size_t playerBytes = inMemoryStreamPlayerGetCreateSize(&params);
    void* block =
        allocator->allocateAligned(kInMemoryPlayerObjectBytes + playerBytes,
                                   sound_detail::kBlockAlignment, &sound_detail::kObjectInfo);
    if (block == nullptr) return nullptr;
    msnd::CMsndInMemoryStreamPlayer* player = nullptr;
    if (inMemoryStreamPlayerCreate(&player, m_core, &params,
                                   static_cast<std::uint8_t*>(block) + kInMemoryPlayerObjectBytes,
                                   playerBytes) != 0 ||
        player == nullptr) {
        allocator->free(block);
        return nullptr;
    }
    auto* object = new (block) CSoundInMemoryStreamPlayer();
    object->m_device = this;
    object->m_allocator = allocator;
    object->m_player = player;
    addRef();
    object->addRef();
    return object;
}

void CSoundInMemoryStreamPlayer::onFinalRelease() {
    // 15 is binary 1111: voices 0 to 3 stop in one call.
    inMemoryStreamPlayerStopMask(m_player, kAllInMemoryVoices, 0, 0);
    inMemoryStreamPlayerDestroy(m_player);
    m_player = nullptr;
    CSoundDevice* device = m_device;
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundInMemoryStreamPlayer();
    // The object was constructed at the block's start, so this is the pointer the allocator gave.
    allocator->free(this);
    // Comes last because it may drop the device's final reference.
    device->release();
}

}  // namespace mgfx
