// The installed event services of the cameras and effects, and the event-position reader.
#include "camera/camera_event_services.h"

namespace {

// Keeps the pointer to the installed services and sends event-position reads through it, with a
// neutral object standing in while the pointer is null. The free reader calls the virtual one, so
// installed services can replace the whole reading or only the way a target is resolved.
CameraEventServices g_neutralServices;
CameraEventServices* g_services = nullptr;

}  // namespace

CameraEventServices& cameraEventServices() {
    return g_services != nullptr ? *g_services : g_neutralServices;
}

CameraEventServices* setCameraEventServices(CameraEventServices* services) {
    // The old pointer is handed back, null included, so nested scopes can restore exactly what
    // they found.
    CameraEventServices* previous = g_services;
    g_services = services;
    return previous;
}

Vector4 readEventPosition(const EventCommand& words, std::size_t& cursor, float* heading) {
    return cameraEventServices().readEventPosition(words, cursor, heading);
}

Vector4 CameraEventServices::readEventPosition(const EventCommand& words, std::size_t& cursor,
                                               float* heading) {
    // Each read advances the cursor, so the words are taken in separate statements; as arguments
    // of one call their order would be unspecified.
    const std::int32_t kind = readNextWord(words, cursor);
    const std::int32_t target = readNextWord(words, cursor);
    const std::int32_t point = readNextWord(words, cursor);
    const float dx = static_cast<float>(readNextWord(words, cursor));
    const float dy = static_cast<float>(readNextWord(words, cursor));
    const float dz = static_cast<float>(readNextWord(words, cursor));
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    float targetHeading = 0.0f;
    if (!resolveEventTarget(kind, target, point, position, targetHeading)) {
        // A failed lookup may already have written to its outputs, so both are cleared and only
        // the offset remains.
        position = {0.0f, 0.0f, 0.0f, 0.0f};
        targetHeading = 0.0f;
    }
    if (heading != nullptr) *heading = targetHeading;
    return {position.x + dx, position.y + dy, position.z + dz, 0.0f};
}
