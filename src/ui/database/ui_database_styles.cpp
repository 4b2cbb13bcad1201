// A layout's style lookups: its own library first, the common library behind it.
#include "ui/database/ui_database.h"
#include "ui/style/ui_style_library.h"

namespace vantor {

UIStyleImage* UIDataBase::findImageStyle(const char* name) const {
    return uiFindImageStyle(m_styleLibrary, name);
}

UIStyleImageList* UIDataBase::findImageListStyle(const char* name) const {
    return uiFindImageListStyle(m_styleLibrary, name);
}

UIStyleMenu* UIDataBase::findMenuStyle(const char* name) const {
    return uiFindMenuStyle(m_styleLibrary, name);
}

UIStyleScrollBar* UIDataBase::findScrollBarStyle(const char* name) const {
    return uiFindScrollBarStyle(m_styleLibrary, name);
}

std::vector<UIStyle*> UIDataBase::collectStyles(std::int32_t kind) const {
    return uiCollectStyles(m_styleLibrary, kind);
}

}  // namespace vantor
