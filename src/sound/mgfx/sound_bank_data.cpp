// Sound bank header and data objects read from streams.
#include "sound/mgfx/sound_bank_data.h"

#include <new>

#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_resource_detail.h"
#include "sound/msnd/msnd_bank.h"
#include "system/mgfx/streams.h"

namespace mgfx {

// Reads a bank file from a stream into one counted block, for both the header and the data kind.
// The create methods differ only in the type and file kind they pass to the shared reader. The
// object returned carries one reference for the caller and holds one on the device until its final
// release.
struct SoundBankReader {
    // The 12 framing bytes, then the payload into a block of the object followed by it (the
    // data's rounded up to 4 bytes, aligned to 16).
    template <class T>
    static T* read(CSoundDevice* device, IInputStream* stream, IMemoryAllocator* allocator,
                   msnd::BankFileKind kind) {
        if (stream == nullptr) return nullptr;
        allocator = sound_detail::readyAllocator(allocator);
        if (allocator == nullptr) return nullptr;
        std::uint8_t framing[msnd::kBankFramingBytes];
        std::uint32_t payloadSize = 0;
        // A short read or refused framing ends here, before anything is allocated, so there is
        // nothing to undo.
        if (stream->read(framing, 0, sizeof framing) != sizeof framing ||
            !msnd::readBankFraming(framing, kind, &payloadSize)) {
            return nullptr;
        }
        const std::size_t objectBytes = sound_detail::objectBytes<T>();
        void* block = nullptr;
        if (kind == msnd::BankFileKind::Data) {
            // A data payload of 10 bytes reserves 12 after the object, while m_payloadSize stays
            // 10.
            block =
                allocator->allocateAligned(objectBytes + sound_detail::roundUp(payloadSize, 4),
                                           sound_detail::kBlockAlignment, &sound_detail::kBankInfo);
        } else {
            block = allocator->allocate(objectBytes + payloadSize, &sound_detail::kBankInfo);
        }
        if (block == nullptr) return nullptr;
        T* object = new (block) T();
        object->m_device = device;
        object->m_allocator = allocator;
        object->m_payload = static_cast<std::uint8_t*>(block) + objectBytes;
        object->m_payloadSize = payloadSize;
        // Both references are taken before the payload is read, so a short read needs just one
        // release: it destroys the object, frees the block and gives the device reference back.
        device->addRef();
        object->addRef();
        if (stream->read(object->m_payload, 0, payloadSize) != payloadSize) {
            object->release();
            return nullptr;
        }
        return object;
    }
};

// The object lies inside the block being freed, so the members needed afterwards are copied out
// before the destructor runs.
void CSoundBankPayload::onFinalRelease() {
    CSoundDevice* device = m_device;
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundBankPayload();
    allocator->free(this);
    if (device != nullptr) device->release();
}

CSoundBankHeaderData* CSoundDevice::createBankHeader(IInputStream* stream,
                                                     IMemoryAllocator* allocator) {
    return SoundBankReader::read<CSoundBankHeaderData>(this, stream, allocator,
                                                       msnd::BankFileKind::Header);
}

CSoundBankData* CSoundDevice::createBankData(IInputStream* stream, IMemoryAllocator* allocator) {
    return SoundBankReader::read<CSoundBankData>(this, stream, allocator, msnd::BankFileKind::Data);
}

}  // namespace mgfx
