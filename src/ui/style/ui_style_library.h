// A library of styles read from "uis_" files: one map per style kind, ordered by name, and the
// files already loaded. Every operation holds the library's re-entrant lock; styles are only
// read after loading, so the pointers found stay valid until clear.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/memory/singleton.h"
#include "ui/style/ui_style.h"

namespace mgfx {
class CDX9CriticalSection;
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {

class UIStyleLibrary {
public:
    UIStyleLibrary();
    ~UIStyleLibrary();
    UIStyleLibrary(const UIStyleLibrary&) = delete;
    UIStyleLibrary& operator=(const UIStyleLibrary&) = delete;

    // Loads one style file (relative to "ROOT:"). True on success or when the path was loaded
    // before; false, recording nothing, when the file cannot be read or its first element is
    // not "root". The first definition of a kind and name wins, across files too.
    bool loadFile(const char* path);

    // The style of that kind and name, or null.
    UIStyle* find(std::int32_t kind, const char* name);
    UIStyleImage* findImage(const char* name);
    UIStyleImageList* findImageList(const char* name);
    UIStyleMenu* findMenu(const char* name);
    UIStyleScrollBar* findScrollBar(const char* name);

    // Every style of one kind in name order; every style, kinds in order.
    std::vector<UIStyle*> collectKind(std::int32_t kind);
    std::vector<UIStyle*> collectAll();

    // Deletes every style and forgets the loaded paths.
    void clear();

private:
    std::map<std::string, UIStyle*> m_styles[kUIStyleKinds];  // owned
    std::vector<std::string> m_loaded;
    mgfx::CDX9CriticalSection* m_lock = nullptr;
};

// The library that every layout shares: its own lookups fall back to it.
class UICommonStyleMgr : public VNSingleton<UICommonStyleMgr> {
public:
    UICommonStyleMgr();
    ~UICommonStyleMgr() override;

    UIStyleLibrary* getLibrary() { return m_library; }
    // Loads every style file of a folder under "ROOT:" (folder begins with "/"): every name
    // that the file service lists there, or else every "uis_" ".xml" file of the disk folder.
    void loadFolder(const char* folder);

private:
    UIStyleLibrary* m_library = nullptr;
    mgfx::IMemoryAllocator* m_libraryHeap = nullptr;  // where the library came from
};

// A library's lookup, then the common library's when it answers null (either may be absent).
UIStyleImage* uiFindImageStyle(UIStyleLibrary* library, const char* name);
UIStyleImageList* uiFindImageListStyle(UIStyleLibrary* library, const char* name);
UIStyleMenu* uiFindMenuStyle(UIStyleLibrary* library, const char* name);
UIStyleScrollBar* uiFindScrollBarStyle(UIStyleLibrary* library, const char* name);
// The library's styles of the kind followed by the common library's.
std::vector<UIStyle*> uiCollectStyles(UIStyleLibrary* library, std::int32_t kind);

}  // namespace vantor
