// The GLSL ES 3.00 sources of the renderer's looks. Every mesh look shares one vertex stage
// (SKINNED adds four-bone skinning); the fragment stages are one per ShaderKind plus the
// vertex-coloured one for lines, particles, sprites and decals.
#pragma once

namespace eng::shaders {

// Vertex attribute locations, in the order the programs bind them.
enum Attribute { kPosition = 0, kNormal, kUv, kColor, kBoneIndex, kBoneWeight };
inline constexpr int kMaxBones = 48;

extern const char* const mesh_vertex;
extern const char* const toon_fragment;
extern const char* const unlit_fragment;
extern const char* const sky_fragment;
extern const char* const water_fragment;
extern const char* const fog_plane_fragment;
extern const char* const colored_vertex;
extern const char* const colored_fragment;

}  // namespace eng::shaders
