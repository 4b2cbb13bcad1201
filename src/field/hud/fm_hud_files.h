// The field HUD's files besides its layouts: the style its layouts name and the textures their
// images draw from. One that cannot be read is named on standard error once (the images that
// need it draw blank); the HUD goes on without it. Game thread only.
#pragma once

namespace vantor {
class UIDataBase;
class UINode;
}  // namespace vantor

// The style every HUD layout loads (relative to "ROOT:").
inline constexpr const char* kFieldHudStylePath = "Saves/ui/z64_field/uis_z64_field.xml";

// Whether the layout's style library holds the HUD's style (a library that read it answers at
// once); when it cannot be read it is named. True with it read.
bool checkFieldHudStyle(vantor::UIDataBase* layout);

// Names the texture of every image at or under the node whose style gives it one that is not
// loaded, as `what` ("field HUD texture" by default).
void reportBlankHudImages(vantor::UINode* node, const char* what = "field HUD texture");
