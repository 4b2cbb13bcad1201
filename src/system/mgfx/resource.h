// Reference-counted bases of every shared object of the graphics library.
//
// A CResource count changes without a lock (owner's thread only); a CSafeResource count changes
// under the graphics system's one system lock. When a release brings the count to 0,
// onFinalRelease runs exactly once, outside the lock. No object frees its own memory in its
// destructor: whoever created it decides in onFinalRelease.
#pragma once

#include <cstdint>

namespace mgfx {

class CResource {
public:
    CResource() = default;
    CResource(const CResource&) = delete;
    CResource& operator=(const CResource&) = delete;
    virtual ~CResource();

    virtual bool isSafe() const { return false; }
    // Called once when a release brings the count to 0.
    virtual void onFinalRelease() = 0;

    // Answer the new count.
    std::int32_t addRef();
    std::int32_t release();
    std::int32_t getRefCount() const { return m_refCount; }

private:
    std::int32_t m_refCount = 0;
};

class CSafeResource : public CResource {
public:
    bool isSafe() const override { return true; }
};

// Releases r when non-null and clears the pointer.
template <class T>
inline void safeRelease(T*& r) {
    if (r) {
        T* p = r;
        r = nullptr;
        p->release();
    }
}

}  // namespace mgfx
