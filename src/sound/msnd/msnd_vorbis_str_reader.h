// The Vorbis stream reader: ".zvs" files (a 32-byte header before a partly scrambled Ogg Vorbis
// payload) and plain Ogg Vorbis files (a loop from a "LOOP=" comment), decoded by vorbisfile to
// 16-bit signed little-endian PCM.
//
// Threading and results: as every stream reader (msnd_str_reader.h).
#pragma once

#include <cstdint>

#include <vorbis/vorbisfile.h>

#include "sound/msnd/msnd_str_reader.h"

namespace msnd {

class CMsndVorbisStrReader final : public CMsndStrReaderBase {
public:
    CMsndVorbisStrReader(std::uint8_t* buffer, std::uint32_t bufferSize);
    ~CMsndVorbisStrReader() override;

    win32::HRESULT open(CMsndStrFile* file, std::uint64_t offset) override;
    void close() override;
    win32::HRESULT start(std::uint32_t startFrame, std::uint32_t loopStart) override;
    win32::HRESULT submit(CMsndSourceVoice* voice, std::uint8_t* buffer, std::uint32_t byteCount,
                          SStrBufferDesc* desc, std::uint32_t* loopCount) override;
    win32::HRESULT submitWhole(CMsndSourceVoice* voice, SStrBufferDesc* desc) override;
    std::uint32_t getLoopLength() const override;  // bytes; 0 without a loop
    bool hasVorbisOrder() const override;
    std::uint32_t getTrackCount() const override;

protected:
    win32::HRESULT fillRing(std::uint8_t* dest, std::uint32_t* bytes) override;
    bool seekLoopStart() override;
    win32::HRESULT fillDirect(std::uint8_t* dest, std::uint32_t bytes,
                              std::uint32_t* delivered) override;

private:
    OggVorbis_File m_vorbis = {};
    bool m_vorbisOpen = false;
    bool m_isZvs = false;
    bool m_noLoop = true;
    bool m_vorbisOrder = false;
    std::uint32_t m_trackCount = 1;
};

}  // namespace msnd
