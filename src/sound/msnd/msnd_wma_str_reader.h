// The xWMA stream reader: RIFF "XWMA" files whose packets the engine decodes itself; the reader
// hands whole packets to the voice with each packet's decoded size from the "dpds" table.
// xWMA streams never loop.
//
// Threading and results: as every stream reader (msnd_str_reader.h).
#pragma once

#include <cstdint>

#include "sound/msnd/msnd_str_reader.h"

namespace msnd {

class CMsndWmaStrReader final : public CMsndStrReaderBase {
public:
    CMsndWmaStrReader(std::uint8_t* buffer, std::uint32_t bufferSize);
    ~CMsndWmaStrReader() override;

    win32::HRESULT open(CMsndStrFile* file, std::uint64_t offset) override;
    void close() override;
    win32::HRESULT start(std::uint32_t startFrame, std::uint32_t loopStart) override;
    win32::HRESULT submit(CMsndSourceVoice* voice, std::uint8_t* buffer, std::uint32_t byteCount,
                          SStrBufferDesc* desc, std::uint32_t* loopCount) override;
    win32::HRESULT submitWhole(CMsndSourceVoice* voice, SStrBufferDesc* desc) override;
    std::uint32_t getLoopLength() const override;  // 0
    std::uint32_t getLoopStart() const override;   // 0

protected:
    win32::HRESULT fillRing(std::uint8_t* dest, std::uint32_t* bytes) override;
    bool seekLoopStart() override;

private:
    std::uint32_t m_packetCount = 0;
    std::uint32_t m_nextPacket = 0;
    const std::uint32_t* m_table = nullptr;  // into a memory file or the decode buffer, or null
};

}  // namespace msnd
