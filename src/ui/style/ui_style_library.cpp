// The style library, the common library's owner and the lookups that fall back to it.
#include "ui/style/ui_style_library.h"

#include <tinyxml2.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "system/files/data/xml_document.h"
#include "system/files/engine_files.h"
#include "system/fs/file_find.h"
#include "system/mgfx/system.h"
#include "ui/node/ui_enums.h"

namespace vantor {
namespace {

// Every use of a kind as an index into m_styles passes through this check first, so -1 and 4 are
// turned away and 0 to 3 go on.
bool uiStyleKindValid(std::int32_t kind) { return kind >= 0 && kind < kUIStyleKinds; }

}  // namespace

// ---- UIStyleLibrary ------------------------------------------------------------------------

UIStyleLibrary::UIStyleLibrary() {
    // The lock is made only once, here. Without a graphics system at this moment m_lock stays null
    // for the library's whole life.
    if (mgfx::CDX9System* system = mgfx::getSystem()) m_lock = mgfx::createCriticalSection(system);
}

UIStyleLibrary::~UIStyleLibrary() {
    // clear takes m_lock itself, so it has to run before the lock is released.
    clear();
    if (m_lock != nullptr) m_lock->release();
    m_lock = nullptr;
}

bool UIStyleLibrary::loadFile(const char* path) {
    if (path == nullptr) return false;
    // Held over the check, the file read and the inserts, so two threads given the same path
    // cannot both load it. A lookup from another thread waits until the whole file is in.
    mgfx::CScopedLock hold(m_lock);
    // Paths are compared as plain text. Another spelling of the same file is read again, but its
    // styles then lose to the ones already stored.
    for (const std::string& loaded : m_loaded) {
        if (loaded == path) return true;
    }
    VNXMLDocument document;
    // The failure returns come before the path is recorded, so a later call with the same path
    // tries the file again.
    if (document.loadRootFile(path) != XML_ID_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (root == nullptr || std::string_view(root->Name()) != "root") return false;
    std::int32_t resolution = kUIStyleBaseResolution;
    if (const char* text = root->Attribute("resolution_hd")) {
        // Clamped before the narrowing cast: "3000000000" gives 2147483647 instead of wrapping to
        // a negative number.
        const long long n = std::strtoll(text, nullptr, 10);
        resolution = static_cast<std::int32_t>(n < INT32_MIN   ? INT32_MIN
                                               : n > INT32_MAX ? INT32_MAX
                                                               : n);
    }

    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        const std::int32_t kind = uiStyleKindByName(element->Name());
        // Elements that name no kind are skipped, and this must come before the kind indexes
        // m_styles below.
        if (!uiStyleKindValid(kind)) continue;
        UIStyle* style = createUIStyleByKind(kind);
        if (style == nullptr) continue;
        // The name is read here, so this has to precede the insert that uses it as the key.
        style->readXml(this, element, resolution);
        // The first definition of a kind and name wins, across files too.
        if (!m_styles[kind].emplace(style->getName(), style).second) UIStyle::destroy(style);
    }
    // Recorded only after all the elements are read, whether or not duplicates among them were
    // dropped.
    m_loaded.emplace_back(path);
    return true;
}

UIStyle* UIStyleLibrary::find(std::int32_t kind, const char* name) {
    // The null check also protects the map lookup, which builds a std::string key from name.
    if (!uiStyleKindValid(kind) || name == nullptr) return nullptr;
    mgfx::CScopedLock hold(m_lock);
    const auto& styles = m_styles[kind];
    const auto it = styles.find(name);
    return it != styles.end() ? it->second : nullptr;
}

UIStyleImage* UIStyleLibrary::findImage(const char* name) {
    UIStyle* style = find(UI_STYLE_IMAGE, name);
    // The cast goes through the virtual asImage. A kind's map only receives styles created for
    // that kind.
    return style != nullptr ? style->asImage() : nullptr;
}

UIStyleImageList* UIStyleLibrary::findImageList(const char* name) {
    UIStyle* style = find(UI_STYLE_IMAGE_LIST, name);
    return style != nullptr ? style->asImageList() : nullptr;
}

UIStyleMenu* UIStyleLibrary::findMenu(const char* name) {
    UIStyle* style = find(UI_STYLE_MENU, name);
    return style != nullptr ? style->asMenu() : nullptr;
}

UIStyleScrollBar* UIStyleLibrary::findScrollBar(const char* name) {
    UIStyle* style = find(UI_STYLE_SCROLL_BAR, name);
    return style != nullptr ? style->asScrollBar() : nullptr;
}

std::vector<UIStyle*> UIStyleLibrary::collectKind(std::int32_t kind) {
    std::vector<UIStyle*> list;
    if (!uiStyleKindValid(kind)) return list;
    mgfx::CScopedLock hold(m_lock);
    // The list is a snapshot of pointers that the library still owns; they dangle after clear.
    list.reserve(m_styles[kind].size());
    for (const auto& entry : m_styles[kind]) list.push_back(entry.second);
    return list;
}

std::vector<UIStyle*> UIStyleLibrary::collectAll() {
    std::vector<UIStyle*> list;
    mgfx::CScopedLock hold(m_lock);
    for (const auto& styles : m_styles) {
        for (const auto& entry : styles) list.push_back(entry.second);
    }
    return list;
}

// The loaded paths go together with the styles. If they stayed, loadFile would answer true for a
// file whose styles are gone.
void UIStyleLibrary::clear() {
    mgfx::CScopedLock hold(m_lock);
    for (auto& styles : m_styles) {
        for (auto& entry : styles) UIStyle::destroy(entry.second);
        styles.clear();
    }
    m_loaded.clear();
}

// ---- UICommonStyleMgr ----------------------------------------------------------------------

UICommonStyleMgr::UICommonStyleMgr() : VNSingleton<UICommonStyleMgr>(this) {
    // Null when memory fails, which loadFolder and the lookups below check for.
    m_library = defaultHeapNew<UIStyleLibrary>(m_libraryHeap);
}

UICommonStyleMgr::~UICommonStyleMgr() {
    if (m_library != nullptr) m_library->clear();
    defaultHeapDestroy(m_library, m_libraryHeap);
    m_library = nullptr;
}

void UICommonStyleMgr::loadFolder(const char* folder) {
    if (folder == nullptr || m_library == nullptr) return;
    const std::string base(folder);
    std::vector<std::string> listed;
    listRootFolder((base + "/").c_str(), listed);
    if (!listed.empty()) {
        // Listed names are passed on as they are, without the folder in front. A file that fails
        // to load does not stop the rest.
        for (const std::string& name : listed) m_library->loadFile(name.c_str());
        return;
    }
    mgfx::CFileFind find;
    int result = find.findFirst(("ROOT:" + base + "/*").c_str(), 0, 2, false);
    while (result == 0) {
        const char* name = find.getFileName();
        // Both parts may stand anywhere in the name: "my_uis_d.xml.bak" is taken, "uis_c.txt" is
        // not. Directories are skipped, so subfolders are not searched.
        if (name != nullptr && !find.isDirectory() && std::strstr(name, ".xml") != nullptr &&
            std::strstr(name, "uis_") != nullptr) {
            m_library->loadFile((base + "/" + name).c_str());
        }
        result = find.findNext(false);
    }
    find.close();
}

// ---- lookups with the common library behind -------------------------------------------------

namespace {

// Asked anew on every lookup, so the common manager may be created or destroyed between calls.
UIStyleLibrary* uiCommonStyleLibrary() {
    UICommonStyleMgr* manager = UICommonStyleMgr::instance();
    return manager != nullptr ? manager->getLibrary() : nullptr;
}

template <class T>
T* uiFindStyleWithCommon(UIStyleLibrary* library, const char* name,
                         T* (UIStyleLibrary::*lookup)(const char*)) {
    if (library != nullptr) {
        if (T* style = (library->*lookup)(name)) return style;
    }
    UIStyleLibrary* common = uiCommonStyleLibrary();
    // When library is itself the common one, its lookup has already failed and is not repeated.
    return common != nullptr && common != library ? (common->*lookup)(name) : nullptr;
}

}  // namespace

UIStyleImage* uiFindImageStyle(UIStyleLibrary* library, const char* name) {
    return uiFindStyleWithCommon(library, name, &UIStyleLibrary::findImage);
}

UIStyleImageList* uiFindImageListStyle(UIStyleLibrary* library, const char* name) {
    return uiFindStyleWithCommon(library, name, &UIStyleLibrary::findImageList);
}

UIStyleMenu* uiFindMenuStyle(UIStyleLibrary* library, const char* name) {
    return uiFindStyleWithCommon(library, name, &UIStyleLibrary::findMenu);
}

UIStyleScrollBar* uiFindScrollBarStyle(UIStyleLibrary* library, const char* name) {
    return uiFindStyleWithCommon(library, name, &UIStyleLibrary::findScrollBar);
}

std::vector<UIStyle*> uiCollectStyles(UIStyleLibrary* library, std::int32_t kind) {
    std::vector<UIStyle*> list;
    // Own styles come first. A name defined in both libraries is listed twice, since nothing is
    // merged here.
    if (library != nullptr) list = library->collectKind(kind);
    UIStyleLibrary* common = uiCommonStyleLibrary();
    if (common != nullptr && common != library) {
        const std::vector<UIStyle*> more = common->collectKind(kind);
        list.insert(list.end(), more.begin(), more.end());
    }
    return list;
}

}  // namespace vantor
