// A named text node added under a node of a loaded layout at run time.
#pragma once

#include <string>

namespace vantor {
class UINode;
class UIText;
}  // namespace vantor

// Creates a text node in the layout database that owns parent, links it under parent (as its
// last child when last is set, else as its first) and names it. Its text, font and position
// keep the text node's defaults. Null, with nothing added, when parent is null or has no
// database, or no node can be made.
vantor::UIText* createChildText(vantor::UINode* parent, std::string name, bool last);
