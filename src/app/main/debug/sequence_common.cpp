// What the developers' test sequences share.
#include "app/main/debug/sequence_common.h"

#include "app/framework/framework.h"
#include "app/framework/sequence.h"
#include "app/main/tolm_app.h"
#include "app/input/input.h"

namespace debug_sequence {

bool exitPressed(std::uint32_t button, const char* label) {
    return vantor::isPadButton(button, vantor::PAD_QUERY_PRESSED, label) ||
           vantor::isDebugKeyboardKey(kExitKey, vantor::PAD_QUERY_PRESSED);
}

bool popSelf(vantor::VNSequenceBase* sequence) {
    TolmApp* app = TolmApp::instance();
    vantor::VNSequenceManager* manager = app != nullptr ? app->getSequenceManager() : nullptr;
    // Popping a manager whose top is another sequence would delete that one instead.
    if (manager != nullptr && manager->top() == sequence) {
        manager->pop();
        return true;
    }
    sequence->setRequest(vantor::VNSequenceBase::REQUEST_POP, nullptr);
    return false;
}

void setBackgroundColor(std::uint32_t color) {
    if (vantor::VNFramework* framework = vantor::getFramework())
        framework->setBackgroundColor(color);
}

}  // namespace debug_sequence
