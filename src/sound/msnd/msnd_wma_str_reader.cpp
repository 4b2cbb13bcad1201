// The xWMA stream reader: the RIFF walk, the packet table, the packet ring and packet submits.
#include "sound/msnd/msnd_wma_str_reader.h"

#include <algorithm>
#include <cstring>

#include "sound/msnd/msnd_riff.h"
#include "sound/msnd/msnd_source_voice.h"
#include "sound/msnd/msnd_str_file.h"

namespace msnd {
// Named so that the file's helpers stay apart from its neighbours' in a unity build.
namespace xwma {

// The most that a "fmt " chunk may hold, which is also the size of the local block it is read
// into.
constexpr std::uint32_t kMaxFormatBytes = sizeof(xaudio2::WAVEFORMATEXTENSIBLE);
// start() refuses a decode buffer that cannot hold this many packets behind the table.
constexpr std::uint32_t kMinRingPackets = 16;
constexpr std::uint32_t kMaxChannels = 6;
constexpr std::uint32_t kMinRate = 1000;
constexpr std::uint32_t kMaxRate = 200000;

bool isWmaTag(std::uint16_t tag) {
    return tag == xaudio2::WAVE_FORMAT_WMAUDIO2 || tag == xaudio2::WAVE_FORMAT_WMAUDIO3;
}

bool formatSupported(const xaudio2::WAVEFORMATEXTENSIBLE& format) {
    const xaudio2::WAVEFORMATEX& f = format.Format;
    if (f.nChannels < 1 || f.nChannels > kMaxChannels) return false;
    if (f.nSamplesPerSec < kMinRate || f.nSamplesPerSec > kMaxRate) return false;
    // An extensible format carries the real tag in the low 16 bits of its sub-format: a Data1 of
    // 0x00000161 gives tag 0x0161.
    const std::uint16_t tag = f.wFormatTag == xaudio2::WAVE_FORMAT_EXTENSIBLE
                                  ? static_cast<std::uint16_t>(format.SubFormat.Data1 & 0xFFFFu)
                                  : f.wFormatTag;
    if (!isWmaTag(tag)) return false;
    // Decoded frames and packets of no size cannot be placed.
    return std::uint32_t{f.wBitsPerSample} * f.nChannels / 8 != 0 && f.nBlockAlign != 0;
}

}  // namespace xwma

CMsndWmaStrReader::CMsndWmaStrReader(std::uint8_t* buffer, std::uint32_t bufferSize)
    : CMsndStrReaderBase(buffer, bufferSize) {}

CMsndWmaStrReader::~CMsndWmaStrReader() {
    // The thread goes first, because fillRing() reads through the file that is released next.
    stopThread();
    releaseFile();
}

// An entry is the number of decoded bytes from the start of the stream up to the end of packet i.
// It is put together from single bytes, so the table may lie at any address. The caller must have
// a table and keep i below m_packetCount.
std::uint32_t CMsndWmaStrReader::entry(std::uint32_t i) const {
    return riff::readLe32(m_table + 4 * i);
}

win32::HRESULT CMsndWmaStrReader::open(CMsndStrFile* file, std::uint64_t offset) {
    close();
    if (file == nullptr || !file->isOpen()) return win32::E_FAIL;
    file->addUse();
    m_file = file;

    std::uint8_t head[riff::kHeaderBytes];
    if (file->read(head, riff::kHeaderBytes, offset, nullptr) != MSND_STRFILE_OK)
        return win32::E_FAIL;
    if (!riff::idIs(head, "RIFF") || !riff::idIs(head + 8, "XWMA")) return kStrFormatMismatch;

    const std::uint64_t fileSize = file->getSize();
    // The table and the packets are used in place in a memory file: both must lie inside it.
    auto pastEnd = [&](const riff::SChunk& c) {
        // Chunk positions count from the offset, so the end is offset + position + size. It is
        // tested in two steps because the subtraction must not go below zero. With a file of 1000
        // bytes, a chunk ending at 1000 passes the first test, but an offset of 100 fails the
        // second, as 0 bytes are left for it.
        return c.position + c.size > fileSize || offset > fileSize - c.position - c.size;
    };
    bool haveFormat = false, haveTable = false, haveData = false;
    std::uint32_t tableBytes = 0;
    std::uint64_t tableOffset = 0;
    // Starts as zeros, so the fields that a shorter "fmt " chunk does not contain read as 0.
    std::uint8_t format[xwma::kMaxFormatBytes] = {};
    const win32::HRESULT walk =
        riff::walkChunks(file, offset, riff::readLe32(head + 4), [&](const riff::SChunk& c) {
            if (riff::idIs(c.id, "fmt ")) {
                if (haveFormat || c.size > xwma::kMaxFormatBytes) return win32::E_FAIL;
                if (c.size != 0 &&
                    file->read(format, c.size, offset + c.position, nullptr) != MSND_STRFILE_OK)
                    return win32::E_FAIL;
                haveFormat = true;
            } else if (riff::idIs(c.id, "dpds")) {
                // The table must hold whole 32-bit entries and at least one. loadTable() relies on
                // that when it takes the last entry.
                if (haveTable || c.size < 4 || c.size % 4 != 0 || pastEnd(c)) return win32::E_FAIL;
                tableBytes = c.size;
                tableOffset = offset + c.position;
                haveTable = true;
            } else if (riff::idIs(c.id, "data")) {
                if (pastEnd(c)) return win32::E_FAIL;
                m_dataOffset = offset + c.position;
                m_dataSize = c.size;
                haveData = true;
                // Not the S_OK of the other chunks, but not negative either, so the test of the
                // walk result lets it through.
                return win32::S_FALSE;
            }
            return win32::S_OK;
        });
    if (walk < 0) return walk;
    if (!haveFormat || !haveTable || !haveData) return win32::E_FAIL;
    std::memcpy(&m_format, format, sizeof(m_format));
    if (!xwma::formatSupported(m_format)) return win32::E_UNEXPECTED;
    m_packetSize = m_format.Format.nBlockAlign;
    m_packetCount = tableBytes / 4;
    // Packet i is found at i times the packet size, so data and table must agree exactly: 100
    // entries with packets of 1024 bytes need 102400 bytes of data. The product is formed in 64
    // bits so that it cannot wrap.
    if (m_dataSize != std::uint64_t{m_packetSize} * m_packetCount) return win32::E_UNEXPECTED;

    const win32::HRESULT table = loadTable(tableOffset);
    if (table < 0) return table;
    // The last entry is the decoded size of the whole stream. A remainder smaller than a frame is
    // dropped: 1000002 bytes at 4 bytes a frame are 250000 frames.
    m_totalFrames = m_lastEntry / getFrameBytes();
    m_duration =
        static_cast<float>(m_totalFrames) / static_cast<float>(m_format.Format.nSamplesPerSec);
    m_dataPosition = 0;
    return win32::S_OK;
}

// Gets the table in one of three ways: in place from a memory file, copied to the front of the
// decode buffer for a disc file, or only its last entries when there is no buffer. The first two
// set m_table, which start() and both submits require.
win32::HRESULT CMsndWmaStrReader::loadTable(std::uint64_t tableOffset) {
    const std::uint32_t tableBytes = m_packetCount * 4;
    if (m_file->isMemory()) {
        m_table = static_cast<const std::uint8_t*>(m_file->getPointer(tableOffset));
        if (m_table == nullptr) return win32::E_FAIL;
    } else if (m_buffer != nullptr) {
        // A table that fills the whole buffer is refused too, because the ring has to follow it.
        if (m_bufferSize <= tableBytes) return win32::E_FAIL;
        if (m_file->read(m_buffer, tableBytes, tableOffset, nullptr) != MSND_STRFILE_OK)
            return win32::E_FAIL;
        m_table = m_buffer;
    } else {
        // An information probe keeps no table: the last entry (and the one before it, to see
        // that they do not decrease) is read alone.
        std::uint8_t tail[8];
        const std::uint32_t count = std::min<std::uint32_t>(m_packetCount, 2);
        // With 5 entries the table has 20 bytes, so this reads 8 bytes from byte 12 on, entries 3
        // and 4. A table of one entry reads just 4 bytes.
        if (m_file->read(tail, 4 * count, tableOffset + tableBytes - 4 * count, nullptr) !=
            MSND_STRFILE_OK)
            return win32::E_FAIL;
        m_lastEntry = riff::readLe32(tail + 4 * (count - 1));
        if (count == 2 && riff::readLe32(tail) > m_lastEntry) return win32::E_UNEXPECTED;
        // m_table stays null here, so the frame count and duration are known but start() refuses.
        return win32::S_OK;
    }
    // Equal neighbours are allowed, falling ones are not. The search in start() needs this order,
    // and submit() subtracts neighbouring entries as unsigned numbers.
    for (std::uint32_t i = 1; i < m_packetCount; ++i) {
        if (entry(i) < entry(i - 1)) {
            m_table = nullptr;
            return win32::E_UNEXPECTED;
        }
    }
    m_lastEntry = entry(m_packetCount - 1);
    return win32::S_OK;
}

void CMsndWmaStrReader::close() {
    // Must come before the fields are cleared, since fillRing() works with the file, the packet
    // size and the data position.
    stopThread();
    releaseFile();
    m_table = nullptr;
    m_packetCount = 0;
    m_nextPacket = 0;
    m_packetSize = 0;
    m_lastEntry = 0;
    m_dataPosition = 0;
    m_dataSize = 0;
    m_dataOffset = 0;
    m_format = {};
    m_totalFrames = 0;
    m_duration = 0.0f;
    m_requestedStart = 0;
    m_startFrame = 0;
    m_currentFrame = 0;
}

// The second argument is ignored, as this reader has no loops.
win32::HRESULT CMsndWmaStrReader::start(std::uint32_t startFrame, std::uint32_t) {
    // A seek: the thread must not read while the position moves.
    stopThread();
    if (m_file == nullptr || m_table == nullptr) return win32::E_FAIL;
    m_requestedStart = startFrame;
    const std::uint32_t frameBytes = getFrameBytes();
    if (frameBytes == 0 || startFrame >= m_totalFrames) return win32::E_FAIL;
    // The first packet that decodes beyond the start (the entries never decrease).
    const std::uint64_t startByte = std::uint64_t{startFrame} * frameBytes;
    // Finds the first entry above startByte. With entries 4096, 8192 and 12288 and 4 bytes a
    // frame, frame 1024 is byte 4096. Entry 0 is not above it, so packet 1 is chosen, the packet
    // that begins with exactly this frame. Packets that decode to nothing are passed over in the
    // same way.
    std::uint32_t low = 0, high = m_packetCount;
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        if (entry(mid) > startByte)
            high = mid;
        else
            low = mid + 1;
    }
    if (low >= m_packetCount) return win32::E_FAIL;
    m_nextPacket = low;
    // Packets have one fixed size, so the index alone gives the place in the data. submit() counts
    // m_nextPacket while fillRing() moves m_dataPosition, so both must begin at the same packet.
    m_dataPosition = std::uint64_t{low} * m_packetSize;
    m_startFrame = startFrame;
    m_currentFrame = startFrame;
    resetRing();
    // A memory file is submitted in place and needs neither ring nor thread.
    if (m_file->isMemory()) return win32::S_OK;

    // The ring follows the table in the decode buffer, in whole packets.
    const std::uint32_t tableBytes = m_packetCount * 4;
    if (m_buffer == nullptr || m_bufferSize <= tableBytes) return win32::E_FAIL;
    const std::uint32_t room = m_bufferSize - tableBytes;
    // A buffer of 20000 bytes with a table of 400 leaves 19600, which is 19 packets of 1024 and
    // enough; 16000 bytes would leave 15 and fail.
    if (room / m_packetSize < xwma::kMinRingPackets) return win32::E_FAIL;
    return startRing(m_buffer + tableBytes, room, m_packetSize, m_dataSize - m_dataPosition, false);
}

// On entry *bytes is the room at dest, on return the number of bytes read. A success with 0 bytes
// means that the data has ended.
win32::HRESULT CMsndWmaStrReader::fillRing(std::uint8_t* dest, std::uint32_t* bytes) {
    if (m_file == nullptr || m_packetSize == 0) return win32::E_FAIL;
    const std::uint64_t rest = m_dataSize - std::min(m_dataPosition, m_dataSize);
    std::uint64_t count = std::min<std::uint64_t>(*bytes, rest);
    // Only whole packets are read: room for 5000 bytes takes 4096 with packets of 1024.
    count -= count % m_packetSize;
    if (count == 0) {
        // Data is left but less than one packet can be placed. Reporting 0 bytes here would look
        // like the end of the stream.
        if (rest != 0) return win32::E_FAIL;
        *bytes = 0;
        return win32::S_OK;
    }
    if (m_file->read(dest, static_cast<std::uint32_t>(count), m_dataOffset + m_dataPosition,
                     nullptr) != MSND_STRFILE_OK)
        return win32::E_FAIL;
    // Moves only after a successful read, so a failed one leaves the position where it was.
    m_dataPosition += count;
    *bytes = static_cast<std::uint32_t>(count);
    return win32::S_OK;
}

bool CMsndWmaStrReader::seekLoopStart() { return false; }

// Submits exactly one packet per call. The loop count in the last parameter is not used. S_FALSE
// means that nothing was taken and the same packet comes next time; errors are for bad arguments,
// a reader that is not ready, and a stream that is over or broken.
win32::HRESULT CMsndWmaStrReader::submit(CMsndSourceVoice* voice, std::uint8_t* buffer,
                                         std::uint32_t byteCount, SStrBufferDesc* desc,
                                         std::uint32_t*) {
    if (buffer == nullptr || desc == nullptr || m_file == nullptr || m_table == nullptr ||
        m_packetSize == 0 || byteCount < m_packetSize)
        return win32::E_FAIL;
    const bool thread = hasThread();
    if (!thread && !m_file->isMemory()) return win32::E_FAIL;
    if (m_nextPacket >= m_packetCount || m_currentFrame >= m_totalFrames) return win32::E_FAIL;
    // Checked before a packet leaves the ring, so that none is lost.
    if (voice == nullptr || voice->voice() == nullptr) return win32::S_FALSE;

    const std::uint32_t frameBytes = getFrameBytes();
    const std::uint32_t packet = m_nextPacket;
    // The packet's share is the difference to the entry before it. With entries 8192 and 16384 and
    // 4 bytes a frame, packet 1 covers bytes 8192 to 16384, which are 2048 frames ending at frame
    // 4096.
    const std::uint32_t begin = packet == 0 ? 0 : entry(packet - 1);
    const std::uint32_t end = entry(packet);
    const std::uint32_t decoded = end - begin;
    std::uint32_t packetFrames = decoded / frameBytes;
    std::uint32_t endFrame = end / frameBytes;
    std::uint8_t flags = 0;
    // The packet that reaches the total is the last buffer, even if packets that decode to nothing
    // follow it. m_currentFrame then equals the total, and the next call is refused.
    if (endFrame >= m_totalFrames) {
        packetFrames -= std::min(packetFrames, endFrame - m_totalFrames);
        endFrame = m_totalFrames;
        flags |= STR_BUFFER_LAST;
    }
    // Only the first packet after a start inside it skips frames.
    const std::uint32_t beginFrame = begin / frameBytes;
    if (m_currentFrame < beginFrame) return win32::E_FAIL;
    // A start at frame 3000 falls into the packet of frames 2048 to 4095: the first 952 frames are
    // skipped and 1096 play. Later packets begin at m_currentFrame, so they skip nothing.
    const std::uint32_t playBegin = m_currentFrame - beginFrame;
    // A packet that decodes to nothing the engine could play.
    if (playBegin >= packetFrames) return win32::E_FAIL;
    const std::uint32_t playLength = packetFrames - playBegin;

    const std::uint8_t* data = nullptr;
    if (thread) {
        // When the ring does not have the packet yet, m_nextPacket and m_currentFrame have not
        // moved, so a later call asks for the same one.
        if (!consume(buffer, m_packetSize)) {
            // A ring that ended early (a failed read) never delivers the packet.
            const bool ended = state() == STR_READER_FINISHED && getAvailable() < m_packetSize;
            return ended ? win32::E_FAIL : win32::S_FALSE;
        }
        data = buffer;
    } else {
        // The packet is used in place in the file's memory, and the caller's buffer stays
        // unwritten.
        data = static_cast<const std::uint8_t*>(
            m_file->getPointer(m_dataOffset + std::uint64_t{packet} * m_packetSize));
        if (data == nullptr) return win32::E_FAIL;
    }
    m_nextPacket = packet + 1;
    m_currentFrame = endFrame;

    xaudio2::XAUDIO2_BUFFER xb = {};
    xb.Flags = (flags & STR_BUFFER_LAST) != 0 ? xaudio2::XAUDIO2_END_OF_STREAM : 0;
    xb.AudioBytes = m_packetSize;
    xb.pAudioData = data;
    xb.PlayBegin = playBegin;
    xb.PlayLength = playLength;
    // The engine reads the one-entry table while the buffer plays: it lives in the descriptor.
    desc->packetCount = 1;
    // The size of this packet alone and not the running total of the file, since the engine's
    // table counts from the start of each buffer.
    desc->decodedBytes = decoded;
    const xaudio2::XAUDIO2_BUFFER_WMA wma = {&desc->decodedBytes, 1};
    return submitBuffer(voice, xb, &wma, desc, flags, playLength, endFrame);
}

win32::HRESULT CMsndWmaStrReader::submitWhole(CMsndSourceVoice* voice, SStrBufferDesc* desc) {
    // S_FALSE declines without an error, and nothing has changed, so the stream can still be
    // submitted packet by packet.
    if (m_file == nullptr || !m_file->isMemory()) return win32::S_FALSE;
    if (m_table == nullptr || desc == nullptr || m_startFrame >= m_totalFrames)
        return win32::E_FAIL;
    // The engine reads the file's table as words: a table at an odd address streams by packets.
    if (reinterpret_cast<std::uintptr_t>(m_table) % alignof(std::uint32_t) != 0)
        return win32::S_FALSE;
    if (voice == nullptr || voice->voice() == nullptr) return win32::S_FALSE;
    const auto* data = static_cast<const std::uint8_t*>(m_file->getPointer(m_dataOffset));
    if (data == nullptr) return win32::E_FAIL;

    const std::uint32_t playLength = m_totalFrames - m_startFrame;
    xaudio2::XAUDIO2_BUFFER xb = {};
    xb.Flags = xaudio2::XAUDIO2_END_OF_STREAM;
    xb.AudioBytes = static_cast<std::uint32_t>(m_dataSize);
    xb.pAudioData = data;
    // The buffer holds all packets from the first one, so the start is counted from the start of
    // the stream, unlike in submit(), where it counts within one packet.
    xb.PlayBegin = m_startFrame;
    xb.PlayLength = playLength;
    const xaudio2::XAUDIO2_BUFFER_WMA wma = {reinterpret_cast<const std::uint32_t*>(m_table),
                                             m_packetCount};
    // The file's own table is used, so the descriptor carries no entry.
    desc->packetCount = 0;
    desc->decodedBytes = 0;
    const win32::HRESULT result =
        submitBuffer(voice, xb, &wma, desc, STR_BUFFER_LAST, playLength, m_totalFrames);
    // Only a success moves the reader to its end, after which submit() refuses. After a failure
    // the position is unchanged.
    if (result >= 0) {
        m_nextPacket = m_packetCount;
        m_currentFrame = m_totalFrames;
    }
    return result;
}

// xWMA streams have no loop here: both values are 0, and seekLoopStart() always answers false.
std::uint32_t CMsndWmaStrReader::getLoopLength() const { return 0; }
std::uint32_t CMsndWmaStrReader::getLoopStart() const { return 0; }

}  // namespace msnd
