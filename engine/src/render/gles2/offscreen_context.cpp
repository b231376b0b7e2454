/*
 * Renders GLES2 without a window: an EGL context is made current and draws go into a framebuffer
 * backed by an RGBA texture. create() first gets the context up, then builds the framebuffer,
 * which needs that context current. The Egl struct owns the EGL and GBM handles, so dropping egl_
 * releases whatever had been opened so far. destroyContext() works in the opposite order, GL
 * objects first and EGL last, and recreate() runs the whole cycle again at the stored size.
 */
#include "stage/gles2/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <fcntl.h>
#include <unistd.h>
#ifdef STAGE_HAVE_GBM
#include <gbm.h>
#else
struct gbm_device;
#endif

#include <cstdio>
#include <cstring>

#include "stage/log.h"

namespace stage {

// Each handle starts at its empty value and the destructor tests each one, so a half-built Egl can
// be dropped at any step of createContext().
struct OffscreenContext::Egl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  // Only when the display lacks EGL_KHR_surfaceless_context: a 1x1 pbuffer to be current on.
  EGLSurface surface = EGL_NO_SURFACE;
  int drmFd = -1;
  gbm_device* gbm = nullptr;

  // The order follows who depends on whom: surface and context need the display, a GBM display
  // needs its device, and the device needs the open descriptor.
  ~Egl() {
    if (display != EGL_NO_DISPLAY) {
      // Another context current on this thread (a test may keep two) stays current.
      if (eglGetCurrentContext() == context)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
      if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
      // A display of a shared platform is not terminated: EGL hands every caller the same one,
      // and terminating it would pull the contexts of any other offscreen context with it.
      // The GBM display belongs to this context's own device, which goes next.
      if (gbm) eglTerminate(display);
    }
#ifdef STAGE_HAVE_GBM
    if (gbm) gbm_device_destroy(gbm);
#endif
    if (drmFd >= 0) close(drmFd);
  }
};

namespace {

// Matches whole words of a space-separated list; a bare strstr would also accept a longer name.
// Looking for "EGL_EXT_foo" in "EGL_EXT_foo_bar EGL_EXT_foo", the hit at 0 is followed by '_' and
// rejected, the search goes on from 11, and the hit at 16 ends the string and counts. A null list
// has no extensions.
bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

// eglGetError reports on the latest EGL call, so this must run before egl_.reset(), whose
// destructor makes EGL calls of its own.
std::string eglErrorText(const char* what) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
  return buf;
}

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Opens one display on the first platform that initialises; fills `platform` with its name.
EGLDisplay openDisplay(int& drmFd, gbm_device*& gbm, std::string& platform) {
  // Asked without a display, this returns null where EGL has no client extensions; hasExtension()
  // then says no and the default display is tried.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  EGLint major = 0, minor = 0;
  if (getPlatformDisplay && hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) {
      platform = "surfaceless";
      return d;
    }
  }
#ifdef STAGE_HAVE_GBM
  if (getPlatformDisplay && hasExtension(clientExtensions, "EGL_MESA_platform_gbm")) {
    // The descriptor lands in the caller's Egl at once, so its destructor closes it even when no
    // device comes of it.
    drmFd = open("/dev/dri/renderD128", O_RDWR | O_CLOEXEC);
    if (drmFd >= 0) gbm = gbm_create_device(drmFd);
    if (gbm) {
      EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_GBM_MESA, gbm, nullptr);
      if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) {
        platform = "gbm";
        return d;
      }
    }
  }
#else
  (void)drmFd;
  (void)gbm;
#endif
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) {
    platform = "default";
    return d;
  }
  return EGL_NO_DISPLAY;
}

}  // namespace

OffscreenContext::OffscreenContext() = default;

OffscreenContext::~OffscreenContext() { destroyContext(); }

// Returns null on failure and, if `error` is not null, leaves the reason there.
std::unique_ptr<OffscreenContext> OffscreenContext::create(int width, int height, std::string* error) {
  if (width <= 0 || height <= 0) {
    setError(error, "offscreen frame size must be positive");
    return nullptr;
  }
  std::unique_ptr<OffscreenContext> ctx(new OffscreenContext());
  ctx->width_ = width;
  ctx->height_ = height;
  // The framebuffer is attempted only after the context is current. If either step fails, the
  // destructor of `ctx` releases what was already made.
  if (!ctx->createContext(error) || !ctx->createFramebuffer(error)) return nullptr;
  return ctx;
}

bool OffscreenContext::createContext(std::string* error) {
  egl_ = std::make_unique<Egl>();
  egl_->display = openDisplay(egl_->drmFd, egl_->gbm, platform_);
  if (egl_->display == EGL_NO_DISPLAY) {
    setError(error, eglErrorText("eglInitialize on every platform"));
    egl_.reset();
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    setError(error, eglErrorText("eglBindAPI(GLES)"));
    egl_.reset();
    return false;
  }
  // Pbuffer support is asked for even where no surface will be needed, because the same config
  // serves the 1x1 fallback below. The sizes are minimums, so a channel may get more than 8 bits.
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES2_BIT,
                                  EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_ALPHA_SIZE,
                                  8,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // EGL can report success with no matching config, hence the separate test of the count.
  if (!eglChooseConfig(egl_->display, configAttribs, &config, 1, &count) || count < 1) {
    setError(error, eglErrorText("eglChooseConfig(GLES2, RGBA8)"));
    egl_.reset();
    return false;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  egl_->context = eglCreateContext(egl_->display, config, EGL_NO_CONTEXT, contextAttribs);
  if (egl_->context == EGL_NO_CONTEXT) {
    setError(error, eglErrorText("eglCreateContext(GLES2)"));
    egl_.reset();
    return false;
  }
  if (!hasExtension(eglQueryString(egl_->display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
    const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    egl_->surface = eglCreatePbufferSurface(egl_->display, config, pbufferAttribs);
    if (egl_->surface == EGL_NO_SURFACE) {
      setError(error, eglErrorText("eglCreatePbufferSurface"));
      egl_.reset();
      return false;
    }
  }
  // With the surfaceless extension `surface` is still EGL_NO_SURFACE here, which that extension
  // permits for a current context.
  if (!eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context)) {
    setError(error, eglErrorText("eglMakeCurrent"));
    egl_.reset();
    return false;
  }
  // Needs the context current, and may return null, which a std::string cannot be assigned from.
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  renderer_ = name ? name : "";
  return true;
}

// Blocks until the GL commands issued so far are complete. Without a context, as after a failed
// recreate(), it does nothing.
void OffscreenContext::finishFrame() {
  if (egl_) glFinish();
}

// Leaves the new framebuffer bound and the viewport set to the full frame, so drawing can start
// directly. The texture gets storage but no pixels: its contents are undefined until something
// clears or draws.
bool OffscreenContext::createFramebuffer(std::string* error) {
  glGenFramebuffers(1, &framebuffer_);
  glGenTextures(1, &colorBuffer_);
  glBindTexture(GL_TEXTURE_2D, colorBuffer_);
  // The default minifying filter expects mipmaps, and this texture has only level 0.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorBuffer_, 0);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "offscreen framebuffer incomplete (0x%04x)", status);
    setError(error, buf);
    return false;
  }
  glViewport(0, 0, width_, height_);
  return true;
}

// A size that is not positive, or a context that cannot be made current, leaves the old size and
// storage in place. Otherwise the previous picture is lost.
bool OffscreenContext::resize(int width, int height) {
  if (width <= 0 || height <= 0 || !makeCurrent()) return false;
  width_ = width;
  height_ = height;
  glBindTexture(GL_TEXTURE_2D, colorBuffer_);
  // New storage under the same texture name keeps the attachment, so the framebuffer object need
  // not be rebuilt; its completeness is checked again below.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glViewport(0, 0, width_, height_);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool OffscreenContext::makeCurrent() {
  if (!egl_ || !eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context)) return false;
  // The binding belongs to the context and other code may have changed it, so it is set again for
  // draws to land in the offscreen texture.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  return true;
}

// Size survives in width_ and height_, but the GL names do not: textures, buffers and programs
// that callers made in the old context must be made again.
bool OffscreenContext::recreate(std::string* error) {
  destroyContext();
  return createContext(error) && createFramebuffer(error);
}

void OffscreenContext::destroyContext() {
  // GL deletes act on the current context. If another one is current, these names could belong to
  // its objects, so the deletes are skipped; the context shares with no other, and destroying it
  // frees its objects.
  if (egl_ && eglGetCurrentContext() == egl_->context) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colorBuffer_) glDeleteTextures(1, &colorBuffer_);
  }
  framebuffer_ = 0;
  colorBuffer_ = 0;
  egl_.reset();
}

}  // namespace stage
