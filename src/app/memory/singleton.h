// The engine's singleton base: one process-wide pointer per class, set while the object lives.
//
// There is no creation on demand and no check for a second instance: the owner creates and
// deletes the object explicitly; users read the pointer (null before creation and after
// deletion). The pointer is written by the owner's thread only.
#pragma once

namespace vantor {

template <class T>
class VNSingleton {
public:
    static T* instance() { return s_instance; }

    VNSingleton(const VNSingleton&) = delete;
    VNSingleton& operator=(const VNSingleton&) = delete;

protected:
    // self: the complete object being constructed.
    explicit VNSingleton(T* self) { s_instance = self; }
    virtual ~VNSingleton() { s_instance = nullptr; }

private:
    static inline T* s_instance = nullptr;
};

}  // namespace vantor
