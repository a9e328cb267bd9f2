// An offscreen OpenGL ES 3.0 context for headless rendering: the screenshot tests, the app's
// --screenshot and the render bench draw into it without a display. The context renders into its
// own framebuffer of a fixed size, which read_rgba copies back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class GlContext {
 public:
  virtual ~GlContext() = default;
  virtual bool make_current() = 0;
  int width() const { return width_; }
  int height() const { return height_; }
  // The framebuffer the context draws to (bind it before drawing; make_current binds it).
  virtual unsigned framebuffer() const = 0;
  // The pixels drawn so far, width * height RGBA bytes, top row first.
  virtual void read_rgba(std::vector<uint8_t>& out) = 0;
  // What the driver calls itself ("llvmpipe (LLVM 15.0.6, 256 bits)"), for skip messages and
  // reference names.
  virtual std::string renderer_name() const = 0;

 protected:
  int width_ = 0;
  int height_ = 0;
};

// EGL surfaceless (Mesa) first, then EGL's default display with a small pbuffer. Null with the
// reason in *error when neither gives a GLES 3.0 context.
std::unique_ptr<GlContext> create_offscreen_context(int w, int h, std::string* error);

// rgba is w * h RGBA bytes, top row first. False, with the reason in *error when given, when the
// file cannot be written (every byte of it: a full disk is a failure too).
bool write_png(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba,
               std::string* error = nullptr);
// Reads a PNG as RGBA, top row first; false when the file is missing or not an image.
bool read_png(const std::string& path, int* w, int* h, std::vector<uint8_t>& rgba);

}  // namespace eng
