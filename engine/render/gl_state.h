// The GL state the renderers change often, remembered so that a call which would change nothing is
// not made: the program, the vertex array, the texture on unit 0, blending, depth test and writes,
// back-face culling and the scissor test. Every change must go through here while it is in use;
// forget() when other code may have touched GL (at the start of a frame, after other rooms'
// passes), and the next call of each kind is made again.
#pragma once

#include <cstdint>

namespace eng {

class GlState {
 public:
  void forget();

  void use_program(unsigned program);
  void bind_vertex_array(unsigned vao);
  // Deleting the bound vertex array unbinds it: call before glDeleteVertexArrays.
  void vertex_array_deleted(unsigned vao);
  // On texture unit 0, the only one the renderers use.
  void bind_texture(unsigned texture);
  // Blending with straight alpha (colour by source alpha, alpha by one), the only blend in use.
  void blend(bool on);
  void depth_test(bool on);
  void depth_write(bool on);
  // Culling back faces when on.
  void cull(bool on);
  void scissor_test(bool on);

 private:
  // -1: unknown (the next call is made whatever it asks).
  static constexpr int64_t kUnknown = -1;
  int64_t program_ = kUnknown, vao_ = kUnknown, texture_ = kUnknown;
  int8_t blend_ = -1, depth_test_ = -1, depth_write_ = -1, cull_ = -1, scissor_ = -1;
  bool blend_func_set_ = false, cull_face_set_ = false, unit_set_ = false;
};

}  // namespace eng
