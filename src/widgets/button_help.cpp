// The button-help bar in its small form.
#include "widgets/button_help.h"

namespace {
ButtonHelp* g_buttonHelp = nullptr;
}

ButtonHelp* ButtonHelp::create() {
    if (!g_buttonHelp) g_buttonHelp = new ButtonHelp();
    return g_buttonHelp;
}

void ButtonHelp::release() {
    delete g_buttonHelp;
    g_buttonHelp = nullptr;
}

ButtonHelp* ButtonHelp::get() { return g_buttonHelp; }

void ButtonHelp::update(float dt) {
    ++updates;
    lastDt = dt > 0.1f ? 0.1f : dt;
    m_drawnThisFrame = false;
}

void ButtonHelp::drawOnce() {
    if (m_drawnThisFrame) return;
    m_drawnThisFrame = true;
    ++draws;
}
