// The least advertise core: emotion icons, button help, gimmick icons and the record of its
// calls.
#include "field/hud/fm_advertise_core.h"

#include <cstdio>
#include <string>

#include "field/world/field_trace.h"

namespace {

std::string advertiseNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

void FMAdvertiseCore::load() { calls.add("load"); }

void FMAdvertiseCore::release() {
    calls.add("release");
    m_gimmickIcons.clear();
    m_helpId = -1;
    m_changeInfoId = -1;
}

void FMAdvertiseCore::update(float /*dt*/) { calls.add("update"); }

void FMAdvertiseCore::draw() { calls.add("draw"); }

void FMAdvertiseCore::showButtonHelp(std::int32_t id, std::int32_t icon, std::int32_t second) {
    calls.add("showButtonHelp " + std::to_string(id) + " " + std::to_string(icon) + " " +
              std::to_string(second));
    // The golden runs trace each change of the help shown.
    if (id != m_helpId) {
        fieldTrace("field hint " + std::to_string(id) + " icons " + std::to_string(icon) + " " +
                   std::to_string(second));
    }
    m_helpId = id;
}

void FMAdvertiseCore::hideButtonHelp(bool force) {
    calls.add(std::string("hideButtonHelp ") + (force ? "1" : "0"));
    dropHelp(force);
}

void FMAdvertiseCore::hidePromptIcon(bool force) {
    calls.add(std::string("hidePromptIcon ") + (force ? "1" : "0"));
    dropHelp(force);
}

void FMAdvertiseCore::dropHelp(bool force) {
    if (m_helpId == kTalkHelpId && !force) return;
    if (m_helpId != -1) fieldTrace("field hint off");
    m_helpId = -1;
}

void FMAdvertiseCore::hideTalkHelp() {
    calls.add("hideTalkHelp");
    if (m_helpId == kTalkHelpId) {
        fieldTrace("field hint off");
        m_helpId = -1;
    }
}

void FMAdvertiseCore::setMap(std::int32_t map) { calls.add("setMap " + std::to_string(map)); }

void FMAdvertiseCore::resetForMap() { calls.add("resetForMap"); }

void FMAdvertiseCore::setDisplayTime(float seconds) {
    calls.add("setDisplayTime " + advertiseNumber(seconds));
}

void FMAdvertiseCore::showPartyPanel(bool shown) {
    calls.add(std::string("showPartyPanel ") + (shown ? "1" : "0"));
}

bool FMAdvertiseCore::hasGimmickIcon(std::int32_t id) const {
    return m_gimmickIcons.count(id) != 0;
}

void FMAdvertiseCore::addGimmickIcon(std::int32_t id, std::int32_t icon) {
    calls.add("addGimmickIcon " + std::to_string(id) + " " + std::to_string(icon));
    m_gimmickIcons[id].icon = icon;
}

void FMAdvertiseCore::setGimmickIconVisible(std::int32_t id, bool visible) {
    calls.add("setGimmickIconVisible " + std::to_string(id) + (visible ? " 1" : " 0"));
    const auto found = m_gimmickIcons.find(id);
    if (found != m_gimmickIcons.end()) found->second.visible = visible;
}

void FMAdvertiseCore::removeGimmickIcon(std::int32_t id) {
    calls.add("removeGimmickIcon " + std::to_string(id));
    m_gimmickIcons.erase(id);
}

void FMAdvertiseCore::showMapChangeInfo(std::int32_t id, const char* text) {
    calls.add("showMapChangeInfo " + std::to_string(id) + " " + (text != nullptr ? text : ""));
    m_changeInfoId = id;
}

void FMAdvertiseCore::hideMapChangeInfo(std::int32_t id) {
    calls.add("hideMapChangeInfo " + std::to_string(id));
    if (m_changeInfoId == id) m_changeInfoId = -1;
}

void FMAdvertiseCore::resetGuide() {
    calls.add("resetGuide");
    m_changeInfoId = -1;
}

void FMAdvertiseCore::setEmotionIcon(std::int32_t charaId, std::int32_t kind, FMICharacter* owner,
                                     std::int32_t flag) {
    m_icons[charaId] = EmotionIcon{kind, owner, flag};
}

void FMAdvertiseCore::removeEmotionIcon(std::int32_t charaId) { m_icons.erase(charaId); }

void FMAdvertiseCore::removeCharacterEmotion(std::int32_t charaId) {
    calls.add("removeCharacterEmotion " + std::to_string(charaId));
    removeEmotionIcon(charaId);
}

void FMAdvertiseCore::setKeyedEmotionIcon(std::int32_t key, std::int32_t kind,
                                          FMICharacter* owner) {
    const auto it = m_keyed.find(key);
    if (it == m_keyed.end() || it->second.kind != kind)
        fieldTrace("field symbol " + std::to_string(key) + " icon " + std::to_string(kind));
    m_keyed[key] = EmotionIcon{kind, owner, 1};
}

void FMAdvertiseCore::removeKeyedEmotionIcon(std::int32_t key) {
    if (m_keyed.erase(key) != 0) fieldTrace("field symbol " + std::to_string(key) + " icon off");
}
