// The guide text's fades, its owner key and the alpha it writes to its node.
#include "field/hud/fm_change_info.h"

#include <string>

#include "field/world/field_trace.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

FMChangeInfo::FMChangeInfo(vantor::UIDataBase* layout) : FMAdvertise(layout) {
    vantor::UINode* root = layout != nullptr ? layout->getRoot() : nullptr;
    if (root != nullptr) m_guideNode = root->findNode("fm_guide");
}

void FMChangeInfo::setEnabled(bool on, bool force) { setEnabledOnNode(m_guideNode, on, force); }

void FMChangeInfo::show(std::int32_t key, const char* text) {
    if (key == m_ownerKey && m_phase != kFadingOut) return;
    if (key != m_ownerKey) {
        if (vantor::UIText* label = vantor::UINode::findText(m_guideNode, "text_3")) {
            label->setText(text != nullptr ? text : "");
        }
        if (m_guideNode != nullptr) m_guideNode->setColorComponent(3, 0);
        setEnabled(true, true);
    }
    // From wherever the alpha is, so a show during a fade-out turns it round.
    m_fade.moveTo(1.0f, kFadeSeconds);
    m_phase = kFadingIn;
    m_ownerKey = key;
    fieldTrace("field guide show " + std::to_string(key));
}

void FMChangeInfo::hide(std::int32_t key) {
    if (key != m_ownerKey) return;
    if (m_phase == kFadingIn || m_phase == kShown) {
        m_fade.moveTo(0.0f, kFadeSeconds);
        m_phase = kFadingOut;
        fieldTrace("field guide hide " + std::to_string(key));
    } else if (m_phase == kIdle) {
        // A hide after the fade-out has ended frees the key for the next show.
        m_ownerKey = -1;
    }
}

void FMChangeInfo::reset() {
    m_fade.set(0.0f);
    m_ownerKey = -1;
    m_phase = kIdle;
}

bool FMChangeInfo::update(float dt) {
    if (m_phase == kFadingIn) {
        m_fade.update(dt);
        if (!m_fade.isRunning()) {
            m_phase = kShown;
            fieldTrace("field guide shown");
        }
    } else if (m_phase == kFadingOut) {
        m_fade.update(dt);
        if (!m_fade.isRunning()) {
            setEnabled(false, false);
            m_phase = kIdle;
            fieldTrace("field guide hidden");
        }
    }
    if (m_guideNode != nullptr) {
        m_guideNode->setColorComponent(3, static_cast<std::uint8_t>(m_fade.current * 255.0f));
    }
    return true;
}
