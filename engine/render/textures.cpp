// Texture uploads and the built-in textures.
#include "engine/render/textures.h"

#include <cmath>

#include "engine/render/gl.h"
#include "engine/render/gl_context.h"

namespace eng {

// Several names can share white_, since failed lookups are stored under it, so the loop skips that
// id and it is deleted once at the end.
TextureCache::~TextureCache() {
  for (auto& [name, id] : textures_)
    if (id && id != white_) glDeleteTextures(1, &id);
  if (white_) glDeleteTextures(1, &white_);
}

unsigned TextureCache::upload(int w, int h, const uint8_t* rgba) {
  // Textures load on first use, in the middle of drawing: the texture bound before stays bound.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows arrive top first; texture coordinate v = 0 is the image's bottom row.
  std::vector<uint8_t> flipped(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  const size_t row = static_cast<size_t>(w) * 4;
  // Target row y comes from source row h - 1 - y: with h = 4, row 0 copies source row 3, the bytes
  // from 3 * row up to 4 * row.
  for (int y = 0; y < h; ++y)
    std::copy(rgba + static_cast<size_t>(h - 1 - y) * row, rgba + static_cast<size_t>(h - y) * row,
              flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  // The minifying filter below reads the mipmap chain; without it the texture would be incomplete
  // and sample as black.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  return id;
}

// Must run before the first get: until then white_ is 0, and a name missed that early stays
// remembered as 0. Later calls return at once.
void TextureCache::init() {
  if (white_) return;
  const std::vector<uint8_t> white(4 * 4 * 4, 255);
  white_ = upload(4, 4, white.data());
  textures_["white"] = white_;
  const int n = 32;
  std::vector<uint8_t> spot(static_cast<size_t>(n * n) * 4, 255);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Sampling at pixel centres keeps the spot symmetric: x = 0 gives -0.96875 and x = 31 gives
      // 0.96875.
      const float dx = (static_cast<float>(x) + 0.5f) / n * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / n * 2.0f - 1.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Opaque up to radius 0.6, then a linear fade to nothing at 1: r = 0.9 gives 0.25, stored as
      // 64. Only alpha varies; the colour stays white.
      const float a = r >= 1.0f ? 0.0f : (r < 0.6f ? 1.0f : (1.0f - r) / 0.4f);
      spot[static_cast<size_t>(y * n + x) * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255.0f));
    }
  add("particle", n, n, spot);
}

// Bad sizes or too few bytes leave the old entry in place. Replacing a name deletes its old
// texture, so ids obtained earlier from get go stale; the shared white_ is spared because other
// names may use it.
void TextureCache::add(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba) {
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return;
  auto it = textures_.find(name);
  if (it != textures_.end() && it->second != white_) glDeleteTextures(1, &it->second);
  textures_[name] = upload(w, h, rgba.data());
}

unsigned TextureCache::get(std::string_view name) {
  if (name.empty()) return white_;
  auto it = textures_.find(name);
  // Remembered misses return here too, so a file that appears later is not picked up; add can
  // still replace the entry.
  if (it != textures_.end()) return it->second;
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  // Drawn textures first, then the ones the build's generators write under generated/.
  const std::string root = root_.empty() ? std::string() : root_ + "/";
  const std::string file = "textures/" + std::string(name) + ".png";
  unsigned id = white_;
  if (read_png(root + file, &w, &h, rgba) || read_png(root + "generated/" + file, &w, &h, rgba))
    id = upload(w, h, rgba.data());
  // Unknown names are remembered as white so the file is looked for once.
  textures_.emplace(std::string(name), id);
  return id;
}

}  // namespace eng
