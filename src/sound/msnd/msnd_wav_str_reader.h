// The wave stream reader: RIFF wave files of integer PCM or 32-bit float samples, with an
// optional forward loop from a "smpl" chunk; bytes of the "data" chunk are copied as they are.
// open answers kStrFormatMismatch for a file that is not RIFF "WAVE", E_FAIL for a broken chunk
// layout (also a "data" chunk that runs past the file's end) and E_UNEXPECTED for a format the
// engine cannot play or an inconsistent loop; a loop ends the stream after its last frame.
//
// Threading and results: as every stream reader (msnd_str_reader.h).
#pragma once

#include <cstdint>

#include "sound/msnd/msnd_str_reader.h"

namespace msnd {

class CMsndWavStrReader final : public CMsndStrReaderBase {
public:
    CMsndWavStrReader(std::uint8_t* buffer, std::uint32_t bufferSize);
    ~CMsndWavStrReader() override;

    win32::HRESULT open(CMsndStrFile* file, std::uint64_t offset) override;
    void close() override;
    win32::HRESULT start(std::uint32_t startFrame, std::uint32_t loopStart) override;
    win32::HRESULT submit(CMsndSourceVoice* voice, std::uint8_t* buffer, std::uint32_t byteCount,
                          SStrBufferDesc* desc, std::uint32_t* loopCount) override;
    win32::HRESULT submitWhole(CMsndSourceVoice* voice, SStrBufferDesc* desc) override;
    std::uint32_t getLoopLength() const override;  // frames

protected:
    win32::HRESULT fillRing(std::uint8_t* dest, std::uint32_t* bytes) override;
    bool seekLoopStart() override;
    win32::HRESULT fillDirect(std::uint8_t* dest, std::uint32_t bytes,
                              std::uint32_t* delivered) override;

private:
    // Reads 'count' bytes at 'at' bytes from the header's offset; false on any failure.
    bool readAt(std::uint64_t at, void* dest, std::uint32_t count) const;
    // Walks the chunks and takes the format, the data chunk and the loop; the open's result.
    win32::HRESULT readHeader();
    // Copies up to 'bytes' of the data from the read position, whole frames only.
    win32::HRESULT copyData(std::uint8_t* dest, std::uint32_t bytes, std::uint32_t* copied);
    void forget();

    std::uint64_t m_offset = 0;  // of the RIFF header in the file
};

}  // namespace msnd
