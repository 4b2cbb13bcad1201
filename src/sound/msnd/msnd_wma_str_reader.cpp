// Placeholder until the reader lands.
#include "sound/msnd/msnd_wma_str_reader.h"

namespace msnd {

CMsndWmaStrReader::CMsndWmaStrReader(std::uint8_t* buffer, std::uint32_t bufferSize) : CMsndStrReaderBase(buffer, bufferSize) {}
CMsndWmaStrReader::~CMsndWmaStrReader() { stopThread(); }
win32::HRESULT CMsndWmaStrReader::open(CMsndStrFile*, std::uint64_t) { return win32::E_FAIL; }
void CMsndWmaStrReader::close() {}
win32::HRESULT CMsndWmaStrReader::start(std::uint32_t, std::uint32_t) { return win32::E_FAIL; }
win32::HRESULT CMsndWmaStrReader::submit(CMsndSourceVoice*, std::uint8_t*, std::uint32_t, SStrBufferDesc*, std::uint32_t*) { return win32::E_FAIL; }
win32::HRESULT CMsndWmaStrReader::submitWhole(CMsndSourceVoice*, SStrBufferDesc*) { return win32::S_FALSE; }
std::uint32_t CMsndWmaStrReader::getLoopLength() const { return 0; }
win32::HRESULT CMsndWmaStrReader::fillRing(std::uint8_t*, std::uint32_t*) { return win32::E_FAIL; }
bool CMsndWmaStrReader::seekLoopStart() { return false; }

}  // namespace msnd
namespace msnd {
std::uint32_t CMsndWmaStrReader::getLoopStart() const { return 0; }
}  // namespace msnd
