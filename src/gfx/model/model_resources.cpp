// The creation callbacks' loaders of models and motions: each unpacks what the resource
// service hands it and calls the loader of its kind.
#include "gfx/model/model_resources.h"

#include "gfx/device/graphics_device.h"
#include "gfx/model/model_data.h"
#include "gfx/model/motion_data.h"
#include "system/files/resource_objects.h"

namespace mgfx {
namespace {

CResource* loadModelResource(void* device, IInputStream* stream, IMemoryAllocator* allocator) {
    auto* graphics = static_cast<CDX9GraphicsDevice*>(device);
    if (graphics == nullptr) graphics = CDX9GraphicsDevice::instance();
    if (graphics == nullptr) return nullptr;
    return CModelData::CreateModelData(stream, graphics, allocator, nullptr);
}

CResource* loadMotionResource(IInputStream* stream, IMemoryAllocator* allocator) {
    return loadMotionData(stream, allocator);
}

constexpr vantor::VNModelLoader kModelLoader{&loadModelResource, &loadMotionResource};

}  // namespace

void registerModelLoader() { vantor::setModelLoader(&kModelLoader); }

}  // namespace mgfx
