// Skipping GL calls that would change nothing (see gl_state.h).
#include "engine/render/gl_state.h"

#include "engine/render/gl.h"

namespace eng {

namespace {

// Sets a capability when it differs from what is known; `known` is -1, 0 or 1.
void capability(GLenum cap, bool on, int8_t& known) {
  // The unknown value -1 equals neither 0 nor 1, so the first call after forget() reaches GL
  // whichever way it asks.
  if (known == static_cast<int8_t>(on)) return;
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
  known = static_cast<int8_t>(on);
}

}  // namespace

// Assigning a fresh GlState makes every remembered value unknown, the three set flags included,
// without making a GL call.
void GlState::forget() { *this = GlState(); }

void GlState::use_program(unsigned program) {
  if (program_ == program) return;
  glUseProgram(program);
  program_ = program;
}

void GlState::bind_vertex_array(unsigned vao) {
  if (vao_ == vao) return;
  glBindVertexArray(vao);
  vao_ = vao;
}

void GlState::vertex_array_deleted(unsigned vao) {
  // GL falls back to vertex array 0 when the bound one is deleted. If the old name stayed here and
  // GL handed it out again, binding the new array would be skipped.
  if (vao_ == vao) vao_ = 0;
}

void GlState::bind_texture(unsigned texture) {
  if (!unit_set_) {
    glActiveTexture(GL_TEXTURE0);
    unit_set_ = true;
  }
  if (texture_ == texture) return;
  glBindTexture(GL_TEXTURE_2D, texture);
  texture_ = texture;
}

void GlState::blend(bool on) {
  // The blend function is set on the first enable only; drawing with blending off does not use it.
  if (on && !blend_func_set_) {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    blend_func_set_ = true;
  }
  capability(GL_BLEND, on, blend_);
}

void GlState::depth_test(bool on) { capability(GL_DEPTH_TEST, on, depth_test_); }

void GlState::depth_write(bool on) {
  if (depth_write_ == static_cast<int8_t>(on)) return;
  glDepthMask(on ? GL_TRUE : GL_FALSE);
  depth_write_ = static_cast<int8_t>(on);
}

void GlState::cull(bool on) {
  if (on && !cull_face_set_) {
    glCullFace(GL_BACK);
    cull_face_set_ = true;
  }
  capability(GL_CULL_FACE, on, cull_);
}

void GlState::scissor_test(bool on) { capability(GL_SCISSOR_TEST, on, scissor_); }

}  // namespace eng
