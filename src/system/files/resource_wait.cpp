// Waiting until the resource channels are idle.
#include "system/files/resource_wait.h"

#include "platform/win32/win32.h"
#include "system/files/resource_service.h"
#include "system/files/resource_service_internal.h"

namespace vantor {

void waitForResourceChannels() {
    while (isResourceServiceRunning() && !isApplicationQuitting() && !wakeResourceChannels())
        win32::Sleep(1);
}

}  // namespace vantor
