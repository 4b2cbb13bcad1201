// Child text nodes.
#include "save/shared/child_text.h"

vantor::UIText* createChildText(vantor::UINode* /*parent*/, std::string /*name*/, bool /*last*/) {
    return nullptr;
}
