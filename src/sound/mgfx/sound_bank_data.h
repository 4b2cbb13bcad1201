// Sound bank files held for the effect manager: a ".wh2" header or ".wb2" data file read from a
// stream into one block, the object followed by the payload (the bytes after the 12-byte
// framing). Counted without a lock; created by CSoundDevice::createBankHeader/createBankData.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CSoundDevice;
class IMemoryAllocator;
class IInputStream;

class CSoundBankPayload : public CResource {
public:
    void onFinalRelease() override;
    const std::uint8_t* getPayload() const { return m_payload; }
    std::uint32_t getPayloadSize() const { return m_payloadSize; }
    CSoundDevice* getDevice() const { return m_device; }

protected:
    CSoundBankPayload() = default;
    ~CSoundBankPayload() override = default;

    CSoundDevice* m_device = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    std::uint8_t* m_payload = nullptr;
    std::uint32_t m_payloadSize = 0;

    friend struct SoundBankReader;
};

class CSoundBankHeaderData final : public CSoundBankPayload {
    friend struct SoundBankReader;
};

class CSoundBankData final : public CSoundBankPayload {
    friend struct SoundBankReader;
};

}  // namespace mgfx
