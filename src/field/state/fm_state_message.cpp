// The message state: balloon pages shown over the field.
#include "field/state/fm_state_core.h"

void FMStateCore::requestMessage(const std::vector<BalloonMessage>& pages, std::int32_t flag) {
    record("requestMessage", {static_cast<std::int32_t>(pages.size()), flag});
    m_lastPages = pages;
}
