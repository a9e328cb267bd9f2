// EGL offscreen contexts and PNG files. A surfaceless context has no default framebuffer, so each
// context makes a colour + depth framebuffer of its size and draws there.
#include "engine/render/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "engine/render/gl.h"

namespace eng {

namespace {

// Gives the program an OpenGL ES 3 context that needs no window, drawing into a framebuffer object
// and reading the result back as RGBA rows, top row first. create_offscreen_context tries a
// surfaceless Mesa display, then the default display with a tiny pbuffer, and hands out an object
// only after open succeeds. open leaves the new context current with its framebuffer bound; after
// another context has been current, make_current must come before any drawing or read_rgba. A
// failed open needs no cleanup of its own, since the destructor releases whatever had been made by
// then.
class EglContext : public GlContext {
 public:
  ~EglContext() override {
    if (display_ == EGL_NO_DISPLAY) return;
    // GL names can only be deleted while their context is current, so it is bound first; if that
    // fails the deletes are skipped.
    if (context_ != EGL_NO_CONTEXT && eglMakeCurrent(display_, surface_, surface_, context_)) {
      if (fbo_) glDeleteFramebuffers(1, &fbo_);
      if (color_) glDeleteRenderbuffers(1, &color_);
      if (depth_) glDeleteRenderbuffers(1, &depth_);
    }
    // EGL puts off destroying a context that is still current, so it is released first. The
    // calling thread ends up with no current context, even if another one was current before.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
  }

  bool open(EGLDisplay display, bool surfaceless, int w, int h, std::string* error) {
    display_ = display;
    width_ = w;
    height_ = h;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display_, &major, &minor)) return fail(error, "eglInitialize failed");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail(error, "EGL has no OpenGL ES");
    // EGL assumes EGL_WINDOW_BIT when the surface type is left out, so the surfaceless case passes
    // 0 to accept configs without window support. No depth size is asked for, because depth lives
    // in the framebuffer object.
    const EGLint config_attribs[] = {EGL_SURFACE_TYPE,
                                     surfaceless ? 0 : EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES3_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with no match, hence the separate test of count.
    if (!eglChooseConfig(display_, config_attribs, &config, 1, &count) || count == 0)
      return fail(error, "no EGL config with OpenGL ES 3");
    const EGLint context_attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                      EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, context_attribs);
    if (context_ == EGL_NO_CONTEXT) return fail(error, "eglCreateContext for OpenGL ES 3.0 failed");
    if (!surfaceless) {
      // One pixel is enough: the pbuffer only gives eglMakeCurrent a surface to bind, and drawing
      // goes to fbo_.
      const EGLint pbuffer_attribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
      surface_ = eglCreatePbufferSurface(display_, config, pbuffer_attribs);
      if (surface_ == EGL_NO_SURFACE) return fail(error, "eglCreatePbufferSurface failed");
    }
    // Every GL call below needs this to have succeeded. In the surfaceless case surface_ is still
    // EGL_NO_SURFACE.
    if (!eglMakeCurrent(display_, surface_, surface_, context_))
      return fail(error, "eglMakeCurrent failed");
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      return fail(error, "offscreen framebuffer is incomplete");
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer_ = name ? name : "unknown";
    return true;
  }

  bool make_current() override {
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) return false;
    // Drawing may have left another framebuffer bound in this context, so fbo_ is bound again.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
  }
  unsigned framebuffer() const override { return fbo_; }
  std::string renderer_name() const override { return renderer_; }

  // Reads through whatever context is current, and leaves fbo_ bound for reading and the pack
  // alignment at 1.
  void read_rgba(std::vector<uint8_t>& out) override {
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> flipped(row * static_cast<size_t>(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // GL's first row is the bottom one.
    out.resize(flipped.size());
    // With a height of 3, output row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < height_; ++y)
      std::memcpy(out.data() + static_cast<size_t>(y) * row,
                  flipped.data() + static_cast<size_t>(height_ - 1 - y) * row, row);
  }

 private:
  static bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
  }

  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLSurface surface_ = EGL_NO_SURFACE;
  EGLContext context_ = EGL_NO_CONTEXT;
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  std::string renderer_;
};

}  // namespace

std::unique_ptr<GlContext> create_offscreen_context(int w, int h, std::string* error) {
  if (w <= 0 || h <= 0) {
    if (error) *error = "offscreen context needs a positive size";
    return nullptr;
  }
  std::string why_surfaceless, why_default;
  auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (get_platform_display) {
    EGLDisplay d =
        get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d != EGL_NO_DISPLAY) {
      auto ctx = std::make_unique<EglContext>();
      // On failure ctx is destroyed at the end of this block, before the default display is tried.
      if (ctx->open(d, true, w, h, &why_surfaceless)) return ctx;
    } else {
      why_surfaceless = "no surfaceless EGL display";
    }
  } else {
    why_surfaceless = "no eglGetPlatformDisplayEXT";
  }
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (d != EGL_NO_DISPLAY) {
    auto ctx = std::make_unique<EglContext>();
    if (ctx->open(d, false, w, h, &why_default)) return ctx;
  } else {
    why_default = "no default EGL display";
  }
  // Written only when both attempts failed, with the reason for each; a success on the second
  // leaves error untouched.
  if (error)
    *error = "no OpenGL ES 3.0 context: surfaceless: " + why_surfaceless +
             "; default display: " + why_default;
  return nullptr;
}

}  // namespace eng
