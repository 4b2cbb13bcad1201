// Placeholder until the reader lands.
#include "sound/msnd/msnd_vorbis_str_reader.h"

namespace msnd {

CMsndVorbisStrReader::CMsndVorbisStrReader(std::uint8_t* buffer, std::uint32_t bufferSize) : CMsndStrReaderBase(buffer, bufferSize) {}
CMsndVorbisStrReader::~CMsndVorbisStrReader() { stopThread(); }
win32::HRESULT CMsndVorbisStrReader::open(CMsndStrFile*, std::uint64_t) { return win32::E_FAIL; }
void CMsndVorbisStrReader::close() {}
win32::HRESULT CMsndVorbisStrReader::start(std::uint32_t, std::uint32_t) { return win32::E_FAIL; }
win32::HRESULT CMsndVorbisStrReader::submit(CMsndSourceVoice*, std::uint8_t*, std::uint32_t, SStrBufferDesc*, std::uint32_t*) { return win32::E_FAIL; }
win32::HRESULT CMsndVorbisStrReader::submitWhole(CMsndSourceVoice*, SStrBufferDesc*) { return win32::S_FALSE; }
std::uint32_t CMsndVorbisStrReader::getLoopLength() const { return 0; }
win32::HRESULT CMsndVorbisStrReader::fillRing(std::uint8_t*, std::uint32_t*) { return win32::E_FAIL; }
bool CMsndVorbisStrReader::seekLoopStart() { return false; }

}  // namespace msnd
namespace msnd {
bool CMsndVorbisStrReader::hasVorbisOrder() const { return m_vorbisOrder; }
std::uint32_t CMsndVorbisStrReader::getTrackCount() const { return m_trackCount; }
win32::HRESULT CMsndVorbisStrReader::fillDirect(std::uint8_t*, std::uint32_t, std::uint32_t*) { return win32::E_FAIL; }
}  // namespace msnd
