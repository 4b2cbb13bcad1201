// Child text nodes.
#include "ui/node/child_text.h"

#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

vantor::UIText* createChildText(vantor::UINode* parent, std::string name, bool last) {
    if (parent == nullptr) return nullptr;
    vantor::UIDataBase* database = parent->getDatabase();
    if (database == nullptr) return nullptr;
    // Registered in the parent's database, so it is released with that layout.
    vantor::UIText* node = vantor::UIText::create(database);
    if (node == nullptr) return nullptr;
    node->attachTo(parent, last);
    node->setName(name);
    return node;
}
