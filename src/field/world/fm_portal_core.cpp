// The least field stage core.
#include "field/world/fm_portal_core.h"

FMPortalCore::FMPortalCore() : VNSingleton(this) { m_scene.createWorld(); }

FMPortalCore::~FMPortalCore() { m_scene.release(); }
