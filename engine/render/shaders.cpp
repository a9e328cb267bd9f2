// Shader sources. The toon look: surfaces facing the light take the main colour, those across it
// the mid colour, those turned away a darker mid colour; a hard highlight band takes "_SpecColor"
// and a thin rim brightens silhouettes; all fogged linearly by view distance. Front faces are
// clockwise on screen (see renderer.cpp).
#include "engine/render/shaders.h"

namespace eng::shaders {

const char* const mesh_vertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_bone_index;
layout(location = 5) in vec4 a_bone_weight;
uniform mat4 u_model;
uniform mat4 u_view_projection;
uniform mat3 u_normal_matrix;
#ifdef SKINNED
uniform mat4 u_bones[48];
#endif
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
  vec4 p = vec4(a_position, 1.0);
  vec3 n = a_normal;
#ifdef SKINNED
  float total = dot(a_bone_weight, vec4(1.0));
  if (total > 0.0) {
    mat4 skin = a_bone_weight.x * u_bones[int(a_bone_index.x)] + a_bone_weight.y * u_bones[int(a_bone_index.y)] +
                a_bone_weight.z * u_bones[int(a_bone_index.z)] + a_bone_weight.w * u_bones[int(a_bone_index.w)];
    p = skin * p;
    n = mat3(skin) * n;
  }
#endif
  vec4 world = u_model * p;
  v_world = world.xyz;
  v_normal = u_normal_matrix * n;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_view_projection * world;
}
)";

// Shared by the mesh fragment stages: fog and the camera.
#define HOLDRUN_FRAGMENT_COMMON                                                  \
  "in vec3 v_world;\n"                                                           \
  "in vec3 v_normal;\n"                                                          \
  "in vec2 v_uv;\n"                                                              \
  "in vec4 v_color;\n"                                                           \
  "out vec4 o_color;\n"                                                          \
  "uniform vec3 u_camera_position;\n"                                            \
  "uniform vec4 u_fog_color;\n"                                                  \
  "uniform vec3 u_fog;\n" /* on (0/1), start, end */                             \
  "uniform float u_time;\n"                                                      \
  "vec3 apply_fog(vec3 c) {\n"                                                   \
  "  if (u_fog.x < 0.5) return c;\n"                                             \
  "  float d = length(v_world - u_camera_position);\n"                           \
  "  float f = clamp((u_fog.z - d) / max(u_fog.z - u_fog.y, 1e-4), 0.0, 1.0);\n" \
  "  return mix(u_fog_color.rgb, c, f);\n"                                       \
  "}\n"

const char* const toon_fragment = HOLDRUN_FRAGMENT_COMMON R"(
uniform vec4 u_color_main;
uniform vec4 u_mid_color;
uniform vec4 u_highlight_color;
uniform vec3 u_light_direction;   // towards the light
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform sampler2D u_texture;
uniform vec4 u_plane_position;    // w = 1 when the clip plane is on
uniform vec3 u_plane_normal;
uniform vec4 u_cut_color;
void main() {
  if (u_plane_position.w > 0.5) {
    // What lies on the side the plane's normal points to is kept; the inside shows the cut colour.
    if (dot(v_world - u_plane_position.xyz, u_plane_normal) < 0.0) discard;
    if (!gl_FrontFacing) {
      o_color = vec4(apply_fog(u_cut_color.rgb), 1.0);
      return;
    }
  }
  vec4 tint = texture(u_texture, v_uv) * v_color;
  vec3 n = normalize(gl_FrontFacing ? v_normal : -v_normal);
  vec3 l = normalize(u_light_direction);
  vec3 v = normalize(u_camera_position - v_world);
  float ndl = dot(n, l);
  // Three bands: shadow (turned away), mid, and the light colour facing the light.
  vec3 shadow = u_mid_color.rgb * clamp(u_ambient + 0.5, 0.0, 1.0) * 0.82;
  vec3 c = mix(shadow, u_mid_color.rgb, smoothstep(0.0, 0.05, ndl));
  c = mix(c, u_color_main.rgb, smoothstep(0.42, 0.48, ndl));
  c *= tint.rgb * mix(vec3(1.0), u_light_color, smoothstep(0.0, 0.05, ndl));
  float highlight = smoothstep(0.975, 0.985, dot(n, normalize(l + v))) * step(0.0, ndl);
  c = mix(c, u_highlight_color.rgb, highlight * u_highlight_color.a);
  float rim = smoothstep(0.62, 0.7, 1.0 - max(dot(n, v), 0.0));
  c += rim * 0.15;
  o_color = vec4(apply_fog(c), u_color_main.a * tint.a);
}
)";

const char* const unlit_fragment = HOLDRUN_FRAGMENT_COMMON R"(
uniform vec4 u_color_main;
uniform sampler2D u_texture;
void main() {
  vec4 c = u_color_main * texture(u_texture, v_uv) * v_color;
  o_color = vec4(apply_fog(c.rgb), c.a);
}
)";

// Bottom, horizon and top colours by the height of the view direction; never fogged.
const char* const sky_fragment = HOLDRUN_FRAGMENT_COMMON R"(
uniform vec4 u_bg1;
uniform vec4 u_bg2;
uniform vec4 u_bg3;
void main() {
  float h = normalize(v_world - u_camera_position).y;
  vec3 c = h < 0.0 ? mix(u_bg2.rgb, u_bg1.rgb, smoothstep(0.0, 0.5, -h))
                   : mix(u_bg2.rgb, u_bg3.rgb, smoothstep(0.0, 0.6, h));
  o_color = vec4(c, 1.0);
}
)";

// Without a depth texture the water's depth is read from the view angle (looking down is deep)
// and the foam is drawn as moving bands on the surface.
const char* const water_fragment = HOLDRUN_FRAGMENT_COMMON R"(
uniform vec4 u_shallow;
uniform vec4 u_deep;
uniform vec4 u_foam;
void main() {
  vec3 v = normalize(u_camera_position - v_world);
  float down = clamp(v.y, 0.0, 1.0);
  vec3 c = mix(u_shallow.rgb, u_deep.rgb, smoothstep(0.1, 0.9, down));
  float w = sin(v_world.x * 0.9 + u_time * 1.3) * sin(v_world.z * 0.7 - u_time * 0.9);
  float foam = smoothstep(0.82, 0.9, w);
  c = mix(c, u_foam.rgb, foam * u_foam.a);
  o_color = vec4(apply_fog(c), 1.0);
}
)";

// A fog layer: its colour at _Transparency opacity, fading out towards the top of its uv.
const char* const fog_plane_fragment = HOLDRUN_FRAGMENT_COMMON R"(
uniform vec4 u_color_main;
uniform float u_transparency;
void main() {
  float fade = 1.0 - smoothstep(0.5, 1.0, v_uv.y);
  o_color = vec4(u_color_main.rgb, u_color_main.a * u_transparency * fade * v_color.a);
}
)";

const char* const colored_vertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_view_projection;
out vec3 v_world;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_world = a_position;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_view_projection * vec4(a_position, 1.0);
}
)";

const char* const colored_fragment = R"(
in vec3 v_world;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
uniform sampler2D u_texture;
uniform vec3 u_camera_position;
uniform vec4 u_fog_color;
uniform vec3 u_fog;
void main() {
  vec4 c = v_color * texture(u_texture, v_uv);
  if (u_fog.x > 0.5) {
    float d = length(v_world - u_camera_position);
    c.rgb = mix(u_fog_color.rgb, c.rgb, clamp((u_fog.z - d) / max(u_fog.z - u_fog.y, 1e-4), 0.0, 1.0));
  }
  o_color = c;
}
)";

}  // namespace eng::shaders
