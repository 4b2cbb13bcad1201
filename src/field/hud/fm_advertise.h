// A field HUD element: a controller over part of a UI layout. The elements the HUD manager
// makes borrow its layouts; a plain element that makes its own (createLayout, the gimmick
// core's) owns it and releases it with releaseLayout or its destructor. Game thread only.
#pragma once

#include "field/chara/fm_element.h"

namespace vantor {
class UIDataBase;
class UINode;
}  // namespace vantor
namespace mgfx {
class IMemoryAllocator;
}

class FMAdvertise : public FMIElement {
public:
    explicit FMAdvertise(vantor::UIDataBase* borrowed = nullptr) : layout(borrowed) {}
    FMAdvertise(const FMAdvertise&) = delete;
    FMAdvertise& operator=(const FMAdvertise&) = delete;
    ~FMAdvertise() override;

    // A new, cleared layout of the element's own (default heap, tag 45); one it owned before
    // is released first.
    void createLayout();
    // Renders the layout when there is one; true.
    bool drawLayout();
    // Unloads and frees an owned layout; a borrowed one is only forgotten.
    void releaseLayout();
    bool hasLayout() const { return layout != nullptr; }

    vantor::UIDataBase* layout = nullptr;

protected:
    // Rule A: while on, or when forced, the node's visible bit follows `on` (no node: the flag
    // only); then the flag.
    void setEnabledOnNode(vantor::UINode* node, bool on, bool force);

private:
    bool m_ownsLayout = false;
    mgfx::IMemoryAllocator* m_layoutHeap = nullptr;
};
