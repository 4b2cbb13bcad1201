// The Vorbis stream reader: ".zvs" header, payload callbacks for vorbisfile, decoding into the
// ring or straight into voice buffers.
#include "sound/msnd/msnd_vorbis_str_reader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_zvs.h"

namespace msnd {
// Named so that a unity batch keeps these apart from other files' helpers.
namespace vorbis_str_reader {

// Presents one stretch of a stream file to vorbisfile as a seekable payload and turns it into
// 16-bit PCM. Opening recognises the header, fixes the payload's offset and size, opens the
// decoder through the callbacks, then derives format, total and loop. Starting positions the
// decoder and, for a file that is not in memory, starts the ring. The ring and the direct path
// both decode through decodeSome(), so they cut off at the same frame. They share one decoder and
// one payload position, which is why the thread is stopped before either is moved or cleared.
constexpr std::uint64_t kMaxPlainPayload = std::uint64_t{1} << 32;
// The most one read callback asks of the stream file.
constexpr std::uint64_t kMaxReadBytes = std::uint64_t{1} << 30;

// Put together byte by byte, low byte first, so neither alignment nor the host's byte order
// matters: 01 02 00 00 gives 513. Each byte is widened before its shift, which keeps the top one
// out of a signed int.
std::uint32_t readU32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}

// The speaker mask of a channel count without one of its own; 0 for none.
std::uint32_t defaultChannelMask(std::uint32_t channels) {
    // Each mask has as many bits set as there are channels: 0x60F has four in 0x00F and two in
    // 0x600, six in all.
    switch (channels) {
        case 3:
            return 0x7;
        case 4:
            return 0x603;
        case 5:
            return 0x607;
        case 6:
            return 0x60F;
        case 7:
            return 0x70F;
        case 8:
            return 0x63F;
        default:
            return 0;
    }
}

// A "LOOP=%u" comment's value, read as %u reads it (leading blanks, a sign, the digits).
bool parseLoopComment(const char* comment, std::uint32_t* value) {
    // Case counts, and the tag must open the comment, so "loop=300" is refused. The value is
    // written only on success; a failed call leaves the caller's number alone.
    if (comment == nullptr || std::strncmp(comment, "LOOP=", 5) != 0) return false;
    const char* at = comment + 5;
    while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
    bool negative = false;
    // Takes one sign at most. "-0" still gives 0, while "-5" ends up as UINT32_MAX below.
    if (*at == '+' || *at == '-') negative = *at++ == '-';
    // One digit is the minimum, so "LOOP=abc" fails here. Text after the digits is ignored:
    // "LOOP=12x" gives 12.
    if (*at < '0' || *at > '9') return false;
    std::uint64_t number = 0;
    // Clamping to 2^32 at every digit keeps the multiplication inside 64 bits however long the
    // number is, and 2^32 is still recognisable as out of range afterwards.
    for (; *at >= '0' && *at <= '9'; ++at)
        number = std::min<std::uint64_t>(number * 10 + static_cast<std::uint64_t>(*at - '0'),
                                         std::uint64_t{UINT32_MAX} + 1);
    // Out of range or negative: a value no stream reaches.
    if (number > UINT32_MAX || (negative && number != 0)) number = UINT32_MAX;
    *value = static_cast<std::uint32_t>(number);
    return true;
}

}  // namespace vorbis_str_reader

CMsndVorbisStrReader::CMsndVorbisStrReader(std::uint8_t* buffer, std::uint32_t bufferSize)
    : CMsndStrReaderBase(buffer, bufferSize) {}

// The base destructor would be too late: by then the decoder is gone and the overrides that fill
// the ring can no longer be reached.
CMsndVorbisStrReader::~CMsndVorbisStrReader() { close(); }

// Initialised by position, so the order has to stay that of ov_callbacks: read, seek, close, tell.
ov_callbacks CMsndVorbisStrReader::payloadCallbacks() {
    return {&CMsndVorbisStrReader::readPayload, &CMsndVorbisStrReader::seekPayload,
            &CMsndVorbisStrReader::closePayload, &CMsndVorbisStrReader::tellPayload};
}

// Returns bytes, not items; vorbisfile reads with an item size of 1, so the two agree. When
// nothing is returned it looks at errno: 0 means the end of the data, anything else a read error.
// Each path therefore sets errno.
std::size_t CMsndVorbisStrReader::readPayload(void* dest, std::size_t size, std::size_t count,
                                              void* self) {
    auto* reader = static_cast<CMsndVorbisStrReader*>(self);
    CMsndStrFile* file = reader->m_file;
    if (file == nullptr || !file->isOpen()) {
        errno = EBADF;
        return 0;
    }
    errno = 0;
    const std::uint64_t position = reader->m_dataPosition;
    if (position >= reader->m_dataSize || size == 0 || count == 0) return 0;
    std::uint64_t want = vorbis_str_reader::kMaxReadBytes;
    // Dividing first avoids an overflow of size * count. A larger request keeps the 1 GiB cap and
    // gets a short read, and the cap also fits the 32-bit count passed to the file.
    if (count <= vorbis_str_reader::kMaxReadBytes / size)
        want = std::min<std::uint64_t>(want, size * count);
    // Cuts the request at the payload's end: with 20 bytes left, a request for 64 reads 20. The
    // check above keeps the subtraction from wrapping.
    const std::uint64_t bytes = std::min(want, reader->m_dataSize - position);
    auto* out = static_cast<std::uint8_t*>(dest);
    if (file->read(out, static_cast<std::uint32_t>(bytes), reader->m_dataOffset + position,
                   nullptr) != MSND_STRFILE_OK) {
        errno = EINVAL;
        return 0;
    }
    // The scrambling depends on where a byte lies in the payload, so this needs the position of
    // out[0], taken before it moves on.
    if (reader->m_isZvs) zvs::scramble(out, position, static_cast<std::size_t>(bytes));
    // Moved only after a successful read; a failed one leaves the position where it was.
    reader->m_dataPosition = position + bytes;
    errno = 0;
    return static_cast<std::size_t>(bytes);
}

// Moves the payload position without touching the file. A refused seek returns -1 with errno set
// and leaves the position as it was.
int CMsndVorbisStrReader::seekPayload(void* self, ogg_int64_t offset, int origin) {
    auto* reader = static_cast<CMsndVorbisStrReader*>(self);
    // Counted before any check, so refused seeks count too.
    reader->m_seekCalls.fetch_add(1);
    if (reader->m_file == nullptr || !reader->m_file->isOpen()) {
        errno = EBADF;
        return -1;
    }
    // Both header forms keep the size below 2^32, so the signed copy loses nothing and can be
    // compared with negative targets.
    const auto size = static_cast<std::int64_t>(reader->m_dataSize);
    std::int64_t base = 0;
    switch (origin) {
        case SEEK_SET:
            break;
        case SEEK_CUR:
            base = static_cast<std::int64_t>(reader->m_dataPosition);
            break;
        case SEEK_END:
            if (offset > 0) {
                errno = EINVAL;
                return -1;
            }
            base = size;
            break;
        default:
            errno = EINVAL;
            return -1;
    }
    std::int64_t target = 0;
    // The end itself is a valid target, since vorbisfile seeks there to learn the length. With
    // size 1000 and position 500, an offset of 500 is accepted and 501 refused.
    if (__builtin_add_overflow(base, offset, &target) || target < 0 || target > size) {
        errno = EINVAL;
        return -1;
    }
    reader->m_dataPosition = static_cast<std::uint64_t>(target);
    errno = 0;
    return 0;
}

// ov_clear() calls this, but the file belongs to the caller and its use is given back by
// releaseFile(), so nothing is closed here.
int CMsndVorbisStrReader::closePayload(void*) {
    errno = 0;
    return 0;
}

long CMsndVorbisStrReader::tellPayload(void* self) {
    return static_cast<long>(static_cast<CMsndVorbisStrReader*>(self)->m_dataPosition);
}

bool CMsndVorbisStrReader::readHeader(std::uint64_t offset, std::uint8_t* header) const {
    if (!m_file->isMemory())
        return m_file->read(header, zvs::kHeaderBytes, offset, nullptr) == MSND_STRFILE_OK;
    // Only what the block holds from the offset.
    const std::uint64_t size = m_file->getSize();
    // The first test keeps the subtraction from wrapping. In a block of 100 bytes, 68 is the last
    // offset that passes, leaving exactly 32.
    if (offset >= size || size - offset < zvs::kHeaderBytes) return false;
    const void* bytes = m_file->getPointer(offset);
    if (bytes == nullptr) return false;
    std::memcpy(header, bytes, zvs::kHeaderBytes);
    return true;
}

// Reads m_trackCount, so that has to be set before the call.
bool CMsndVorbisStrReader::buildFormat(const vorbis_info& info, std::uint32_t channelMask) {
    const auto channels = static_cast<std::uint32_t>(info.channels);
    const auto rate = static_cast<std::uint32_t>(info.rate);
    // nBlockAlign has 16 bits and holds channels * 2, so 32767 channels is the most that fits.
    if (channels == 0 || channels > UINT16_MAX / 2) return false;
    m_format = {};
    xaudio2::WAVEFORMATEX& f = m_format.Format;
    f.nChannels = static_cast<std::uint16_t>(channels);
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = static_cast<std::uint16_t>(channels * 2);
    f.nAvgBytesPerSec = static_cast<std::uint32_t>(std::uint64_t{f.nBlockAlign} * rate);
    // Mono and stereo take the plain form with cbSize 0; a mask from the header is dropped.
    if (channels <= 2) {
        f.wFormatTag = xaudio2::WAVE_FORMAT_PCM;
        return true;
    }
    if (channelMask == 0) {
        channelMask = vorbis_str_reader::defaultChannelMask(channels);
        // Only a stream of several tracks may go without a mask: nine channels in three tracks
        // pass with mask 0, nine in one track are refused and the half-filled block is cleared.
        if (channelMask == 0 && m_trackCount == 1) {
            m_format = {};
            return false;
        }
    }
    f.wFormatTag = xaudio2::WAVE_FORMAT_EXTENSIBLE;
    // The bytes that follow WAVEFORMATEX: 2 for Samples, 4 for the mask, 16 for SubFormat.
    f.cbSize = 22;
    m_format.Samples.wValidBitsPerSample = 16;
    m_format.dwChannelMask = channelMask;
    m_format.SubFormat = xaudio2::KSDATAFORMAT_SUBTYPE_PCM;
    return true;
}

// Can be called again and again, as ov_clear() runs only for a decoder that did open. The ring's
// thread must not be running.
void CMsndVorbisStrReader::clearDecoder() {
    if (m_vorbisOpen) ov_clear(&m_vorbis);
    m_vorbisOpen = false;
    m_vorbis = {};
}

// A refusal after addUse() keeps the file held until close(), while m_vorbisOpen stays false and
// makes start() fail.
win32::HRESULT CMsndVorbisStrReader::open(CMsndStrFile* file, std::uint64_t offset) {
    close();
    m_dataPosition = m_dataSize = m_dataOffset = 0;
    m_format = {};
    m_totalFrames = m_loopStart = m_loopFrames = 0;
    m_requestedStart = m_startFrame = m_currentFrame = 0;
    m_isZvs = false;
    m_noLoop = true;
    m_vorbisOrder = false;
    m_trackCount = 1;
    if (file == nullptr || !file->isOpen()) return win32::E_FAIL;
    file->addUse();
    // Has to be set before the decoder opens, because the callbacks read through it.
    m_file = file;

    std::uint8_t header[zvs::kHeaderBytes] = {};
    // Asks for 32 bytes of a plain Ogg file as well, so a shorter one gives E_FAIL rather than a
    // format mismatch.
    if (!readHeader(offset, header)) return win32::E_FAIL;
    std::uint32_t channelMask = 0;
    if (std::memcmp(header, zvs::kMagic, 4) == 0) {
        m_isZvs = true;
        m_noLoop =
            (vorbis_str_reader::readU32(header + zvs::kFlagsOffset) & zvs::FLAG_NO_LOOP) != 0;
        m_dataSize = vorbis_str_reader::readU32(header + zvs::kPayloadSizeOffset);
        m_dataOffset = offset + zvs::kHeaderBytes;
        channelMask = vorbis_str_reader::readU32(header + zvs::kChannelMaskOffset);
    } else if (std::memcmp(header, "OggS", 4) == 0) {
        m_isZvs = false;
        m_noLoop = true;
        const std::uint64_t size = file->getSize();
        if (offset > size) return win32::E_FAIL;
        m_dataOffset = offset;
        m_dataSize = size - offset;
        // Exactly 2^32 bytes is already too much. A ".zvs" size comes from a 32-bit field and
        // cannot get here.
        if (m_dataSize >= vorbis_str_reader::kMaxPlainPayload) return win32::E_UNEXPECTED;
    } else {
        return kStrFormatMismatch;
    }

    // ov_open_callbacks() reads at once, so offset, size, position and m_isZvs must all be final
    // by now.
    m_dataPosition = 0;
    // A failed open leaves the decoder state cleared.
    if (ov_open_callbacks(this, &m_vorbis, nullptr, 0, payloadCallbacks()) != 0) {
        m_vorbis = {};
        return win32::E_FAIL;
    }
    m_vorbisOpen = true;
    const vorbis_info* info = ov_info(&m_vorbis, -1);
    if (info == nullptr) {
        clearDecoder();
        return win32::E_FAIL;
    }

    std::uint32_t loopStart = 0;
    // Settled before buildFormat(), whose answer for a layout without a mask depends on it.
    m_trackCount = 1;
    if (m_isZvs) {
        const std::uint32_t flags = vorbis_str_reader::readU32(header + zvs::kFlagsOffset);
        loopStart = vorbis_str_reader::readU32(header + zvs::kLoopStartOffset);
        m_vorbisOrder = (flags & zvs::FLAG_VORBIS_ORDER) != 0;
        if ((flags & zvs::FLAG_TRACK_COUNT) != 0) {
            const std::uint8_t tracks = header[zvs::kTrackCountOffset];
            // With the flag set, a count byte of 0 stands for two tracks; without the flag the
            // byte is ignored.
            m_trackCount = tracks != 0 ? tracks : 2;
        }
    } else {
        m_vorbisOrder = true;
        if (const vorbis_comment* comments = ov_comment(&m_vorbis, -1)) {
            for (int i = 0; i < comments->comments; ++i) {
                // The first comment that parses wins: "LOOP=abc", "LOOP=300", "LOOP=200" give 300.
                if (vorbis_str_reader::parseLoopComment(comments->user_comments[i], &loopStart)) {
                    m_noLoop = false;
                    break;
                }
            }
        }
    }

    // The rate divides the total for m_duration below, so it must be above zero.
    if (!buildFormat(*info, channelMask) || info->rate <= 0) {
        clearDecoder();
        return win32::E_FAIL;
    }
    const ogg_int64_t total = ov_pcm_total(&m_vorbis, -1);
    // Negative is vorbisfile's error result; the upper bound is there because frame counts are
    // kept in 32 bits.
    if (total < 0 || total > ogg_int64_t{UINT32_MAX}) {
        clearDecoder();
        return win32::E_FAIL;
    }
    m_totalFrames = static_cast<std::uint32_t>(total);
    // A loop start at or past the end is no loop.
    if (loopStart >= m_totalFrames) {
        // An empty stream comes here too, as 0 >= 0. The reset also keeps the subtraction below
        // from wrapping.
        loopStart = 0;
        m_noLoop = true;
    }
    m_loopStart = loopStart;
    // A loop runs to the end of the stream: start 3000 of 9600 frames gives 6600.
    m_loopFrames = m_noLoop ? 0 : m_totalFrames - loopStart;
    m_duration = static_cast<float>(static_cast<double>(m_totalFrames) /
                                    static_cast<double>(m_format.Format.nSamplesPerSec));
    return win32::S_OK;
}

// The order matters: the thread uses the decoder and the decoder reads through the file, so each
// goes before what it depends on.
void CMsndVorbisStrReader::close() {
    stopThread();
    clearDecoder();
    releaseFile();
    m_duration = 0.0f;
}

// Skipping a needless seek spares vorbisfile's page search, so a start at frame 0 straight after
// open() makes no seek callback. A frame past the end makes the seek fail.
bool CMsndVorbisStrReader::seekFrame(std::uint32_t frame) {
    if (ov_pcm_tell(&m_vorbis) == ogg_int64_t{frame}) return true;
    return ov_pcm_seek(&m_vorbis, frame) == 0;
}

win32::HRESULT CMsndVorbisStrReader::start(std::uint32_t startFrame, std::uint32_t loopStart) {
    if (m_file == nullptr || !m_file->isOpen() || !m_vorbisOpen) return win32::E_FAIL;
    // The thread decodes with the decoder: it stops before the decoder moves.
    stopThread();
    m_requestedStart = startFrame;
    // A loop start out of range leaves the earlier one in force. A stream opened without a loop
    // keeps m_loopFrames at 0, so no loop can be switched on here.
    if (loopStart < m_totalFrames) {
        m_loopStart = loopStart;
        if (m_loopFrames != 0) m_loopFrames = m_totalFrames - loopStart;
    }
    // Otherwise a mark left from an earlier run would make fillRing() fail on an empty first read
    // instead of reporting the end.
    m_rewound = false;
    if (!seekFrame(startFrame)) return win32::E_FAIL;
    const ogg_int64_t at = ov_pcm_tell(&m_vorbis);
    if (at < 0 || at > ogg_int64_t{m_totalFrames}) return win32::E_FAIL;
    // Records where the decoder really is; the frame asked for stays in m_requestedStart.
    m_startFrame = static_cast<std::uint32_t>(at);
    m_currentFrame = m_startFrame;
    resetRing();
    if (m_file->isMemory()) return win32::S_OK;
    // Checked only here, so a reader without a buffer can still open any file and start one held
    // in memory.
    if (m_buffer == nullptr || m_bufferSize == 0) return win32::E_FAIL;
    const std::uint32_t frameBytes = getFrameBytes();
    // Bytes up to the first end, without loop passes: from frame 5001 of 9600 at 4 bytes a frame,
    // 4599 * 4 = 18396. The check on the decoder's position keeps the difference from wrapping.
    const std::uint64_t rest = std::uint64_t{m_totalFrames - m_currentFrame} * frameBytes;
    return startRing(m_buffer, m_bufferSize, frameBytes, rest, m_loopFrames != 0);
}

win32::HRESULT CMsndVorbisStrReader::submit(CMsndSourceVoice* voice, std::uint8_t* buffer,
                                            std::uint32_t byteCount, SStrBufferDesc* desc,
                                            std::uint32_t* loopCount) {
    return submitPcm(voice, buffer, byteCount, desc, loopCount);
}

// There is no whole-stream hand-over for this format: the payload must be decoded first, so the
// descriptor stays untouched.
win32::HRESULT CMsndVorbisStrReader::submitWhole(CMsndSourceVoice*, SStrBufferDesc*) {
    return win32::S_FALSE;
}

std::uint32_t CMsndVorbisStrReader::getLoopLength() const {
    if (m_noLoop || m_loopFrames == 0) return 0;
    // Only zero or nonzero matters: a length past 32 bits stays nonzero.
    const std::uint64_t bytes = std::uint64_t{getFrameBytes()} * m_loopFrames;
    // A bare cast would turn 2^30 frames of 4 bytes, exactly 2^32, into 0, which means no loop.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, UINT32_MAX));
}

bool CMsndVorbisStrReader::hasVorbisOrder() const { return m_vorbisOrder; }
std::uint32_t CMsndVorbisStrReader::getTrackCount() const { return m_trackCount; }

long CMsndVorbisStrReader::decodeSome(std::uint8_t* dest, std::uint32_t bytes) {
    int section = 0;
    const int length = static_cast<int>(std::min<std::uint32_t>(bytes, INT_MAX));
    // The constants ask for little-endian, 2-byte, signed samples. One call returns no more than
    // one packet's worth, so a short count does not mean the end.
    long got = ov_read(&m_vorbis, reinterpret_cast<char*>(dest), length, 0, 2, 1, &section);
    if (got <= 0) return got;
    // A chained stream whose next link has another layout cannot go on in this format: its
    // data ends there.
    const vorbis_info* info = ov_info(&m_vorbis, section);
    if (info == nullptr || static_cast<std::uint32_t>(info->channels) != getChannels() ||
        static_cast<std::uint32_t>(info->rate) != m_format.Format.nSamplesPerSec ||
        got % getFrameBytes() != 0) {
        return 0;
    }
    // Frames past the total the stream reported are no part of it (a last granule that
    // promises fewer frames than the packets hold): the ring and the voice buffers agree.
    const ogg_int64_t after = ov_pcm_tell(&m_vorbis);
    // With a total of 7000, a read of 256 stereo frames that ends at 7040 has 40 * 4 = 160 bytes
    // too many and returns 1024 - 160 = 864. A read wholly past the total returns 0.
    if (after > ogg_int64_t{m_totalFrames}) {
        const ogg_int64_t extra = (after - m_totalFrames) * getFrameBytes();
        got = extra >= got ? 0 : got - static_cast<long>(extra);
    }
    // Only frames that count clear the mark, so a move to the loop start that yields nothing is
    // still noticed.
    if (got > 0) m_rewound = false;
    return got;
}

// Makes one decode call, so the count often comes back smaller than asked. S_OK with 0 bytes
// reports the end of the data.
win32::HRESULT CMsndVorbisStrReader::fillRing(std::uint8_t* dest, std::uint32_t* bytes) {
    if (!m_vorbisOpen || bytes == nullptr) return win32::E_FAIL;
    const long got = decodeSome(dest, *bytes);
    if (got < 0) return win32::E_FAIL;
    // Nothing even from the loop start: the data ends rather than moving there again.
    if (got == 0 && m_rewound) return win32::E_FAIL;
    *bytes = static_cast<std::uint32_t>(got);
    return win32::S_OK;
}

bool CMsndVorbisStrReader::seekLoopStart() {
    if (!m_vorbisOpen || !seekFrame(m_loopStart)) return false;
    // Marked only after a successful move; fillRing() then turns an empty read into a failure,
    // which stops an endless round of seeks.
    m_rewound = true;
    return true;
}

// Repeats the decode until the buffer is full, because single reads come back short. It does not
// go round the loop itself: at the end it returns S_OK with a smaller count.
win32::HRESULT CMsndVorbisStrReader::fillDirect(std::uint8_t* dest, std::uint32_t bytes,
                                                std::uint32_t* delivered) {
    if (!m_vorbisOpen || delivered == nullptr) return win32::E_FAIL;
    std::uint32_t done = 0;
    while (done < bytes) {
        const long got = decodeSome(dest + done, bytes - done);
        // On a decode error the delivered count is left unwritten, even if earlier rounds filled
        // part of the buffer.
        if (got < 0) return win32::E_FAIL;
        if (got == 0) break;  // the data ended early: what was decoded goes as it is
        done += static_cast<std::uint32_t>(got);
    }
    *delivered = done;
    return win32::S_OK;
}

}  // namespace msnd
