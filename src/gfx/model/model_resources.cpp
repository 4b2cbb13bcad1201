// The creation callbacks' loaders of models, motions and shapes: each unpacks what the resource
// service hands it and calls the loader of its kind.
#include "gfx/model/model_resources.h"

#include "gfx/device/graphics_device.h"
#include "gfx/model/model_data.h"
#include "gfx/model/motion_data.h"
#include "gfx/model/shape_data.h"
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

// Parts are prepared against the base only when it is model data.
CResource* loadShapeResource(void* device, IInputStream* stream, CResource* base,
                             IMemoryAllocator* allocator) {
    auto* graphics = static_cast<CDX9GraphicsDevice*>(device);
    if (graphics == nullptr) graphics = CDX9GraphicsDevice::instance();
    if (graphics == nullptr) return nullptr;
    return loadShapeData(stream, dynamic_cast<CModelData*>(base), graphics, allocator, nullptr);
}

constexpr vantor::VNModelLoader kModelLoader{&loadModelResource, &loadMotionResource,
                                             &loadShapeResource};

}  // namespace

void registerModelLoader() { vantor::setModelLoader(&kModelLoader); }

}  // namespace mgfx
