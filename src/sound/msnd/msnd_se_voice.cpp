// A sound-effect voice (placeholder until its timing and platform calls land).
#include "sound/msnd/msnd_se_voice.h"

namespace msnd::impl::se {

void CSeVoice::SVoiceContext::OnVoiceProcessingPassStart(std::uint32_t) {}
void CSeVoice::SVoiceContext::OnVoiceProcessingPassEnd() {}
void CSeVoice::SVoiceContext::OnStreamEnd() { bufferSubmitted.store(0); }
void CSeVoice::SVoiceContext::OnBufferStart(void*) {}
void CSeVoice::SVoiceContext::OnBufferEnd(void*) {}
void CSeVoice::SVoiceContext::OnLoopEnd(void*) {}
void CSeVoice::SVoiceContext::OnVoiceError(void*, win32::HRESULT) {}

CSeVoice::CSeVoice() = default;
CSeVoice::~CSeVoice() { reset(); }

bool CSeVoice::isLive() const {
    return (m_state >= PREPARED && m_state <= DELAYED) || m_context.bufferSubmitted.load() != 0;
}

void CSeVoice::reset() {
    m_state = IDLE;
    m_context.bufferSubmitted.store(0);
    m_source.destroy();
}

}  // namespace msnd::impl::se
