// The headless EGL context: the surfaceless platform first, the default display second.
#include "platform/gl/gl_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstring>
#include <mutex>

namespace gl {

namespace {

// EGL displays are one per platform, initialised once and kept to the process end.
std::mutex gContextMutex;

// Matches whole names in EGL's space-separated list: a hit counts only between spaces or the
// list's ends, so "EGL_EXT_platform_base" is not found inside a longer name that begins with it. A
// rejected hit resumes the search n characters on. A null list, which eglQueryString gives on
// failure, has no extensions.
bool contextHasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

EGLDisplay contextOpenDisplay(std::string& why) {
    // Asked of EGL_NO_DISPLAY, the query gives the client extensions, which can be read before a
    // display is open.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (contextHasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d = EGL_NO_DISPLAY;
        // eglGetPlatformDisplayEXT belongs to this extension; without it d stays EGL_NO_DISPLAY
        // and the default display is tried below.
        if (contextHasExtension(clientExtensions, "EGL_EXT_platform_base"))
            d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY,
                                         nullptr);
        EGLint major = 0, minor = 0;
        if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return d;
        // The text stays in why even when the default display then opens, so it prefixes a later
        // failure's reason too.
        why = "the EGL surfaceless platform did not initialise; ";
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return d;
    why += "no EGL display";
    return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<Context> Context::createHeadless(std::string* why) {
    std::string reason;
    // Captures reason by reference, so the message includes what contextOpenDisplay writes into it
    // afterwards.
    const auto fail = [&](const std::string& r) {
        if (why != nullptr) *why = reason + r;
        return std::unique_ptr<Context>();
    };
    std::lock_guard<std::mutex> lock(gContextMutex);
    // Must precede the first EGL call: libepoxy loads the library on demand and ends the process
    // if it is absent.
    if (!epoxy_has_egl()) return fail("no EGL library");
    EGLDisplay display = contextOpenDisplay(reason);
    if (display == EGL_NO_DISPLAY) return fail("");
    // The display stays initialised on failure too: terminating it unloads the driver, whose
    // state made once per process is then reachable from nowhere (the leak checker reports it).
    const auto failAndClose = [&](const std::string& r) { return fail(r); };
    // The bound API is per-thread state that starts as OpenGL ES, and eglCreateContext makes a
    // context of whichever is bound.
    if (!eglBindAPI(EGL_OPENGL_API)) return failAndClose("EGL has no desktop OpenGL");
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!contextHasExtension(extensions, "EGL_KHR_surfaceless_context"))
        return failAndClose("EGL cannot make a context current without a surface");
    // With no EGL_SURFACE_TYPE given, EGL asks for window-capable configurations; a display
    // offering only pbuffer ones matches none and takes the no-config path below.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // eglChooseConfig succeeds even with zero matches, hence the separate count check.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &configs) || configs < 1) {
        if (!contextHasExtension(extensions, "EGL_KHR_no_config_context"))
            return failAndClose("no EGL configuration for desktop OpenGL");
        config = EGL_NO_CONFIG_KHR;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) return failAndClose("no OpenGL 3.3 core context");
    // Has to come before the version check and glGetString, which both read the current context.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        return failAndClose("the OpenGL context cannot be made current");
    }
    // epoxy_gl_version gives 10 * major + minor, so 3.3 is 33 and 4.6 is 46.
    if (epoxy_gl_version() < 33 || !epoxy_is_desktop_gl()) {
        // Unbound first, because EGL puts off destroying a context while it is current.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
        return failAndClose("the OpenGL context is older than 3.3");
    }
    // The constructor is private, so std::make_unique cannot reach it. From here the destructor
    // owns the EGL context; the failure paths above destroy it by hand.
    std::unique_ptr<Context> c(new Context);
    c->display_ = display;
    c->context_ = context;
    const GLubyte* renderer = glGetString(GL_RENDERER);
    c->renderer_ = renderer != nullptr ? reinterpret_cast<const char*>(renderer) : "unknown";
    return c;
}

Context::~Context() {
    std::lock_guard<std::mutex> lock(gContextMutex);
    EGLDisplay display = static_cast<EGLDisplay>(display_);
    // Unbinds only if this context is the current one, leaving another context on the thread
    // undisturbed.
    if (eglGetCurrentContext() == static_cast<EGLContext>(context_))
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(context_));
    // The display stays initialised to the process end: terminating it unloads the driver, whose
    // state made once per process is then reachable from nowhere (the leak checker reports it).
}

bool Context::makeCurrent() {
    // EGL refuses a context that is current on another thread, so that thread must call release()
    // first.
    return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(context_)) == EGL_TRUE;
}

bool Context::isCurrent() const {
    return eglGetCurrentContext() == static_cast<EGLContext>(context_);
}

void Context::release() {
    // Unbinds whatever context the calling thread has, without checking that it is this one; the
    // context itself survives for a later makeCurrent.
    eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                   EGL_NO_CONTEXT);
}

}  // namespace gl
