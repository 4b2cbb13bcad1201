// Placeholder until the reader lands.
#include "sound/msnd/msnd_wav_str_reader.h"

namespace msnd {

CMsndWavStrReader::CMsndWavStrReader(std::uint8_t* buffer, std::uint32_t bufferSize) : CMsndStrReaderBase(buffer, bufferSize) {}
CMsndWavStrReader::~CMsndWavStrReader() { stopThread(); }
win32::HRESULT CMsndWavStrReader::open(CMsndStrFile*, std::uint64_t) { return win32::E_FAIL; }
void CMsndWavStrReader::close() {}
win32::HRESULT CMsndWavStrReader::start(std::uint32_t, std::uint32_t) { return win32::E_FAIL; }
win32::HRESULT CMsndWavStrReader::submit(CMsndSourceVoice*, std::uint8_t*, std::uint32_t, SStrBufferDesc*, std::uint32_t*) { return win32::E_FAIL; }
win32::HRESULT CMsndWavStrReader::submitWhole(CMsndSourceVoice*, SStrBufferDesc*) { return win32::S_FALSE; }
std::uint32_t CMsndWavStrReader::getLoopLength() const { return 0; }
win32::HRESULT CMsndWavStrReader::fillRing(std::uint8_t*, std::uint32_t*) { return win32::E_FAIL; }
bool CMsndWavStrReader::seekLoopStart() { return false; }

}  // namespace msnd
namespace msnd {
win32::HRESULT CMsndWavStrReader::fillDirect(std::uint8_t*, std::uint32_t, std::uint32_t*) { return win32::E_FAIL; }
}  // namespace msnd
