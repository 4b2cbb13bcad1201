// The xWMA stream reader: RIFF "XWMA" files whose packets the engine decodes itself; the reader
// hands whole packets to the voice with each packet's decoded size from the "dpds" table.
// xWMA streams never loop.
//
// The packet table lives in the memory file, or at the start of the slot's decode buffer (the
// ring follows it), or nowhere for an information probe without a buffer (such a reader opens
// and describes the stream but cannot start). Entries are read byte-wise: a memory file may place
// the table at any address.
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
    // Entry i of the table (cumulative decoded bytes after packet i); the table must exist.
    std::uint32_t entry(std::uint32_t i) const;
    // Reads or points at the table and checks that its entries never decrease.
    win32::HRESULT loadTable(std::uint64_t tableOffset);

    std::uint32_t m_packetCount = 0;
    std::uint32_t m_nextPacket = 0;
    std::uint32_t m_packetSize = 0;         // the format's block align
    std::uint32_t m_lastEntry = 0;          // total decoded bytes
    const std::uint8_t* m_table = nullptr;  // into a memory file or the decode buffer, or null
};

}  // namespace msnd
