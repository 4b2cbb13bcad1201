// The Vorbis stream reader: ".zvs" files (a 32-byte header before a partly scrambled Ogg Vorbis
// payload) and plain Ogg Vorbis files (a loop from a "LOOP=" comment), decoded by vorbisfile to
// 16-bit signed little-endian PCM.
//
// Threading and results: as every stream reader (msnd_str_reader.h).
#pragma once

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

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

    // The callbacks vorbisfile reads the payload through; their data source is the reader.
    static ov_callbacks payloadCallbacks();
    // Tests: calls of the payload's seek callback since construction.
    std::uint32_t seekCalls() const { return m_seekCalls.load(); }

protected:
    win32::HRESULT fillRing(std::uint8_t* dest, std::uint32_t* bytes) override;
    bool seekLoopStart() override;
    win32::HRESULT fillDirect(std::uint8_t* dest, std::uint32_t bytes,
                              std::uint32_t* delivered) override;

private:
    // vorbisfile's callbacks over the payload (the data source is the reader).
    static std::size_t readPayload(void* dest, std::size_t size, std::size_t count, void* self);
    static int seekPayload(void* self, ogg_int64_t offset, int origin);
    static int closePayload(void* self);
    static long tellPayload(void* self);

    // Reads the 32 header bytes at the offset (only bytes the file has); false when it cannot.
    bool readHeader(std::uint64_t offset, std::uint8_t* header) const;
    // The format block for the stream's channels and rate; false for a refused layout.
    bool buildFormat(const vorbis_info& info, std::uint32_t channelMask);
    // Positions the decoder at a frame unless it is already there.
    bool seekFrame(std::uint32_t frame);
    // One ov_read of at most 'bytes' (never past the total, never into a link of another
    // layout); negative on a decode error, 0 at the end of the data.
    long decodeSome(std::uint8_t* dest, std::uint32_t bytes);
    void clearDecoder();

    OggVorbis_File m_vorbis = {};
    bool m_vorbisOpen = false;
    bool m_isZvs = false;
    bool m_noLoop = true;
    bool m_vorbisOrder = false;
    std::uint32_t m_trackCount = 1;
    // Set by a move to the loop start, cleared by decoded data: an empty read right after a
    // move ends the data instead of moving again.
    bool m_rewound = false;
    std::atomic<std::uint32_t> m_seekCalls{0};
};

}  // namespace msnd
