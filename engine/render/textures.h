// Textures by the names materials and sprites give. A name is first one registered from code
// (generated textures, tests), else content_root/textures/<name>.png, else the build's
// content_root/generated/textures/<name>.png, else the built-in white. The
// built-ins: "white" and "particle" (a soft round spot for particles). Needs a current GL context;
// loading one on first use leaves the texture binding as it was.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Makes the built-ins.
  void init();
  // rgba is w * h RGBA bytes, top row first. Replaces a texture of the same name.
  void add(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba);
  // The GL texture for the name (white for an empty or unknown name).
  unsigned get(std::string_view name);
  void set_content_root(std::string root) { root_ = std::move(root); }

 private:
  unsigned upload(int w, int h, const uint8_t* rgba);

  std::string root_;
  std::map<std::string, unsigned, std::less<>> textures_;
  unsigned white_ = 0;
};

}  // namespace eng
