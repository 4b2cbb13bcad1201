// The wave stream reader: the RIFF chunk walk, the format and loop checks, and the data copies.
#include "sound/msnd/msnd_wav_str_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "sound/msnd/msnd_riff.h"
#include "sound/msnd/msnd_source_voice.h"
#include "sound/msnd/msnd_str_file.h"

namespace msnd {
namespace {

// Also the size of the block readHeader copies m_format from, so a "fmt " chunk above 40 bytes is
// refused before it is read.
constexpr std::uint32_t kWavFormatMaxBytes = 40;
// Reaches through the first loop record, which ends at byte 60. Later loops in the chunk are not
// read.
constexpr std::uint32_t kWavSamplerBytes = 60;
constexpr std::uint16_t kWavExtensibleExtension = 22;
constexpr std::uint8_t kWavMaxChannels = 8;
constexpr std::uint32_t kWavMinRate = 1000;
constexpr std::uint32_t kWavMaxRate = 200000;

// Offsets in the "smpl" chunk data.
constexpr std::size_t kWavSamplerLoopCount = 28;
constexpr std::size_t kWavSamplerDataSize = 32;
constexpr std::size_t kWavSamplerLoopType = 40;
constexpr std::size_t kWavSamplerLoopStart = 44;
// Names the last frame of the loop, not the one after it, so the length is end - start + 1.
constexpr std::size_t kWavSamplerLoopEnd = 48;

// Integer PCM or float of the sizes the engine plays, 1 to 8 channels at 1 to 200 kHz, with a
// block align that is exactly one frame.
bool wavFormatSupported(const xaudio2::WAVEFORMATEXTENSIBLE& format) {
    const xaudio2::WAVEFORMATEX& f = format.Format;
    if (f.nChannels < 1 || f.nChannels > kWavMaxChannels) return false;
    bool isFloat = false;
    // The plain tags must carry no extension. A 16-byte "fmt " chunk has no cbSize field at all
    // and passes because readHeader zero-fills the block first.
    if ((f.wFormatTag == xaudio2::WAVE_FORMAT_PCM ||
         f.wFormatTag == xaudio2::WAVE_FORMAT_IEEE_FLOAT) &&
        f.cbSize == 0) {
        isFloat = f.wFormatTag == xaudio2::WAVE_FORMAT_IEEE_FLOAT;
    } else if (f.wFormatTag == xaudio2::WAVE_FORMAT_EXTENSIBLE &&
               f.cbSize == kWavExtensibleExtension) {
        if (format.SubFormat == xaudio2::KSDATAFORMAT_SUBTYPE_IEEE_FLOAT) {
            isFloat = true;
        } else if (!(format.SubFormat == xaudio2::KSDATAFORMAT_SUBTYPE_PCM)) {
            return false;
        }
    } else {
        return false;
    }
    if (f.nSamplesPerSec < kWavMinRate || f.nSamplesPerSec > kWavMaxRate) return false;
    const std::uint16_t bits = f.wBitsPerSample;
    const bool sizeFits =
        isFloat ? bits == 32 : bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // For 16-bit stereo this asks for 2 * 16 / 8 = 4 bytes. With at least one channel and 8 bits,
    // a format that passes never has a zero block align.
    return sizeFits && f.nBlockAlign == f.nChannels * bits / 8;
}

}  // namespace

CMsndWavStrReader::CMsndWavStrReader(std::uint8_t* buffer, std::uint32_t bufferSize)
    : CMsndStrReaderBase(buffer, bufferSize) {}

CMsndWavStrReader::~CMsndWavStrReader() {
    // The thread goes first because fillRing reads through m_file, and it must end while this
    // class's overrides still exist.
    stopThread();
    releaseFile();
}

bool CMsndWavStrReader::readAt(std::uint64_t at, void* dest, std::uint32_t count) const {
    // Refuses a sum of m_offset and 'at' that would wrap and read from the wrong place near the
    // start of the file.
    if (m_file == nullptr || at > std::numeric_limits<std::uint64_t>::max() - m_offset) {
        return false;
    }
    return m_file->read(dest, count, m_offset + at, nullptr) == MSND_STRFILE_OK;
}

win32::HRESULT CMsndWavStrReader::open(CMsndStrFile* file, std::uint64_t offset) {
    // Whatever was open is dropped before the new file is checked, so a call with a null or
    // unopened file still leaves the reader closed.
    close();
    if (file == nullptr || !file->isOpen()) return win32::E_FAIL;
    file->addUse();
    m_file = file;
    m_offset = offset;
    const win32::HRESULT result = readHeader();
    // readHeader may fail after it has filled m_format. Closing clears that and lets go of the
    // file.
    if (result < 0) close();
    return result;
}

win32::HRESULT CMsndWavStrReader::readHeader() {
    std::uint8_t head[riff::kHeaderBytes];
    if (!readAt(0, head, riff::kHeaderBytes)) return win32::E_FAIL;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        return kStrFormatMismatch;
    }
    bool haveFormat = false;
    bool haveSampler = false;
    bool haveData = false;
    std::uint8_t sampler[kWavSamplerBytes] = {};
    std::uint64_t dataAt = 0;
    std::uint32_t dataSize = 0;
    m_format = {};
    // The handler's result steers the walk: S_OK goes on to the next chunk, a failure becomes the
    // result of open, and S_FALSE at "data" ends the walk. The format therefore has to come before
    // the data.
    const win32::HRESULT walk =
        riff::walkChunks(m_file, m_offset, riff::readLe32(head + 4), [&](const riff::SChunk& c) {
            if (riff::idIs(c.id, "fmt ")) {
                if (haveFormat || c.size > kWavFormatMaxBytes) return win32::E_FAIL;
                // Zeros stand in for the fields a short chunk lacks, and the copy into m_format
                // always has a full structure to read.
                std::uint8_t block[kWavFormatMaxBytes] = {};
                if (!readAt(c.position, block, c.size)) return win32::E_FAIL;
                std::memcpy(&m_format, block, sizeof(m_format));
                haveFormat = true;
            } else if (riff::idIs(c.id, "smpl")) {
                if (haveSampler || c.size < kWavSamplerBytes) return win32::E_FAIL;
                if (!readAt(c.position, sampler, kWavSamplerBytes)) return win32::E_FAIL;
                haveSampler = true;
            } else if (riff::idIs(c.id, "data")) {
                dataAt = c.position;
                dataSize = c.size;
                haveData = true;
                return win32::S_FALSE;
            }
            return win32::S_OK;
        });
    if (win32::FAILED(walk)) return walk;
    if (!haveFormat || !haveData) return win32::E_FAIL;
    // Memory files hand the engine the block itself: the data must lie inside the file.
    const std::uint64_t fileSize = m_file->getSize();
    // Each subtraction follows the check that keeps it from going below zero, so no sum can wrap.
    // With a 1000-byte file, the header at 100 and the data at 44, up to 856 bytes are accepted.
    if (m_offset > fileSize || dataAt > fileSize - m_offset ||
        dataSize > fileSize - m_offset - dataAt) {
        return win32::E_FAIL;
    }
    if (!wavFormatSupported(m_format)) return win32::E_UNEXPECTED;

    const std::uint32_t frameBytes = getFrameBytes();
    // Rounds down to whole frames: 1002 bytes of 4-byte frames give 250. Without a loop m_dataSize
    // still holds 1002, so copyData limits itself by the frame count.
    std::uint32_t total = dataSize / frameBytes;
    std::uint64_t size = dataSize;
    std::uint32_t loopStart = 0;
    std::uint32_t loopFrames = 0;
    // Only a forward loop (type 0) with no extra sampler data is used. Otherwise the sound opens
    // without a loop, and no error is returned.
    if (haveSampler && riff::readLe32(sampler + kWavSamplerLoopCount) >= 1 &&
        riff::readLe32(sampler + kWavSamplerDataSize) == 0 &&
        riff::readLe32(sampler + kWavSamplerLoopType) == 0) {
        const std::uint32_t start = riff::readLe32(sampler + kWavSamplerLoopStart);
        std::uint32_t end = riff::readLe32(sampler + kWavSamplerLoopEnd);
        if (start >= total) return win32::E_UNEXPECTED;
        // Accepts files that store the end as one past the last frame: with 1000 frames, an end of
        // 1000 becomes 999.
        if (end == total) end = total - 1;
        // The sum is widened because an end of 0xFFFFFFFF plus 1 would wrap to 0 in 32 bits and
        // pass the check.
        if (end < start || static_cast<std::uint64_t>(end) + 1 > total) return win32::E_UNEXPECTED;
        loopStart = start;
        // A loop from 200 to 799 has 600 frames. The total then becomes 800, and at 4 bytes a
        // frame the size becomes 3200.
        loopFrames = end - start + 1;
        // Nothing after the loop end is ever played.
        total = end + 1;
        size = static_cast<std::uint64_t>(frameBytes) * total;
    }
    m_totalFrames = total;
    m_loopStart = loopStart;
    m_loopFrames = loopFrames;
    m_dataSize = size;
    m_dataPosition = 0;
    // Chunk positions count from the RIFF header. From here on the offset counts from the start of
    // the file, as m_file->read and getPointer take it.
    m_dataOffset = m_offset + dataAt;
    m_duration = static_cast<float>(total) / static_cast<float>(m_format.Format.nSamplesPerSec);
    m_requestedStart = 0;
    m_startFrame = 0;
    m_currentFrame = 0;
    return win32::S_OK;
}

void CMsndWavStrReader::forget() {
    m_format = {};
    m_offset = 0;
    m_dataPosition = 0;
    m_dataSize = 0;
    m_dataOffset = 0;
    m_totalFrames = 0;
    m_loopStart = 0;
    m_loopFrames = 0;
    m_duration = 0.0f;
    m_requestedStart = 0;
    m_startFrame = 0;
    m_currentFrame = 0;
}

void CMsndWavStrReader::close() {
    // The thread must be gone before the file and the fields that copyData uses are taken away.
    stopThread();
    releaseFile();
    forget();
}

win32::HRESULT CMsndWavStrReader::start(std::uint32_t startFrame, std::uint32_t loopStart) {
    if (m_file == nullptr) return win32::E_FAIL;
    // The loop and position fields below are changed without a lock here, so the thread may not be
    // running.
    stopThread();
    m_requestedStart = startFrame;
    // A loop start at or past the end is ignored and the present one stays. With 800 frames, a
    // start of 300 makes the loop 500 frames long. A sound without a loop keeps a length of 0.
    if (loopStart < m_totalFrames) {
        m_loopStart = loopStart;
        // The loop still ends where the data was cut.
        if (m_loopFrames != 0) m_loopFrames = m_totalFrames - loopStart;
    }
    const std::uint32_t frameBytes = getFrameBytes();
    const std::uint64_t position = static_cast<std::uint64_t>(startFrame) * frameBytes;
    if (frameBytes == 0 || startFrame >= m_totalFrames || position >= m_dataSize) {
        return win32::E_FAIL;
    }
    m_dataPosition = position;
    m_startFrame = startFrame;
    m_currentFrame = startFrame;
    resetRing();
    // Memory files leave before the buffer check, so they can start without a ring buffer.
    if (isMemory()) return win32::S_OK;

    // At least half a second of audio in the ring.
    const std::uint64_t halfSecond = static_cast<std::uint64_t>(m_format.Format.nBlockAlign) *
                                     m_format.Format.nSamplesPerSec / 2;
    // For 16-bit stereo at 44100 Hz the buffer needs at least 4 * 44100 / 2 = 88200 bytes.
    if (m_buffer == nullptr || m_bufferSize < halfSecond) return win32::E_FAIL;
    const std::uint64_t rest = static_cast<std::uint64_t>(frameBytes) * m_totalFrames - position;
    return startRing(m_buffer, m_bufferSize, m_format.Format.nBlockAlign, rest, m_loopFrames != 0);
}

win32::HRESULT CMsndWavStrReader::submit(CMsndSourceVoice* voice, std::uint8_t* buffer,
                                         std::uint32_t byteCount, SStrBufferDesc* desc,
                                         std::uint32_t* loopCount) {
    return submitPcm(voice, buffer, byteCount, desc, loopCount);
}

// S_FALSE means that nothing was queued: the file is not in memory, there is no voice, or no data
// is left to play.
win32::HRESULT CMsndWavStrReader::submitWhole(CMsndSourceVoice* voice, SStrBufferDesc* desc) {
    if (!isMemory()) return win32::S_FALSE;
    if (desc == nullptr) return win32::E_FAIL;
    if (voice == nullptr || voice->voice() == nullptr) return win32::S_FALSE;
    const auto* data = static_cast<const std::uint8_t*>(m_file->getPointer(m_dataOffset));
    if (data == nullptr || m_startFrame >= m_totalFrames) return win32::S_FALSE;
    xaudio2::XAUDIO2_BUFFER xb = {};
    xb.Flags = xaudio2::XAUDIO2_END_OF_STREAM;
    xb.AudioBytes = static_cast<std::uint32_t>(m_dataSize);
    // XAudio2 plays from this memory without copying it, so the file's block must outlive the
    // queued buffer.
    xb.pAudioData = data;
    // PlayBegin counts frames from pAudioData, which is why the pointer and AudioBytes cover the
    // data from its first frame. Starting at 200 of 800 leaves a PlayLength of 600.
    xb.PlayBegin = m_startFrame;
    xb.PlayLength = m_totalFrames - m_startFrame;
    const win32::HRESULT result =
        submitBuffer(voice, xb, nullptr, desc, STR_BUFFER_LAST, xb.PlayLength, m_totalFrames);
    if (result >= 0) m_currentFrame = m_totalFrames;
    return result;
}

std::uint32_t CMsndWavStrReader::getLoopLength() const { return m_loopFrames; }

win32::HRESULT CMsndWavStrReader::copyData(std::uint8_t* dest, std::uint32_t bytes,
                                           std::uint32_t* copied) {
    // Whole frames only: a partial frame at the end of the chunk is never played.
    const std::uint64_t end = static_cast<std::uint64_t>(getFrameBytes()) * m_totalFrames;
    const std::uint64_t rest = end > m_dataPosition ? end - m_dataPosition : 0;
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, rest));
    // At the end of the data count is 0, and the call succeeds without touching the file. After a
    // failed read neither m_dataPosition nor *copied has changed.
    if (count != 0 && (m_file == nullptr || m_file->read(dest, count, m_dataOffset + m_dataPosition,
                                                         nullptr) != MSND_STRFILE_OK)) {
        return win32::E_FAIL;
    }
    m_dataPosition += count;
    *copied = count;
    return win32::S_OK;
}

win32::HRESULT CMsndWavStrReader::fillRing(std::uint8_t* dest, std::uint32_t* bytes) {
    std::uint32_t copied = 0;
    const win32::HRESULT result = copyData(dest, *bytes, &copied);
    // *bytes holds the room on entry and the bytes written on return. A failure leaves it as it
    // was.
    if (result >= 0) *bytes = copied;
    return result;
}

// Moves only the read position, so the next copyData goes on from the loop's first frame. With no
// data it returns false.
bool CMsndWavStrReader::seekLoopStart() {
    const std::uint64_t position = static_cast<std::uint64_t>(m_loopStart) * getFrameBytes();
    if (position >= m_dataSize) return false;
    m_dataPosition = position;
    return true;
}

win32::HRESULT CMsndWavStrReader::fillDirect(std::uint8_t* dest, std::uint32_t bytes,
                                             std::uint32_t* delivered) {
    *delivered = 0;
    return copyData(dest, bytes, delivered);
}

}  // namespace msnd
