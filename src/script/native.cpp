// Native closures.
#include "native.h"

#include "vm.h"

namespace sq {

NativeClosure* NativeClosure::create(VM& vm, NativeFunction function, int paramCheck,
                                     const char* name) {
    return vm.memory().create<NativeClosure>(vm, function, paramCheck, name);
}

NativeClosure::NativeClosure(VM& vm, NativeFunction function, int paramCheck, const char* name)
    : Object(vm, Type::NativeClosure, false),
      m_function(function),
      m_paramCheck(paramCheck),
      m_name(name) {}

bool NativeClosure::acceptsCount(int count) const {
    if (m_paramCheck > 0) return count == m_paramCheck;
    if (m_paramCheck < 0) return count >= -m_paramCheck;
    return true;
}

void NativeClosure::destroy() { destroyFixedObject(this, memory()); }

}  // namespace sq
