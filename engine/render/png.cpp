// PNG files: the screenshots' writer and the texture and reference reader, on stb.
#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/render/gl_context.h"

namespace eng {

bool write_png(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba,
               std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = "cannot write " + path + ": " + why;
    return false;
  };
  // The product is taken in size_t so that a large width times height does not overflow int. A
  // longer buffer is accepted and its tail ignored.
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
    return fail("the image is empty or smaller than its size");
  // Encoded in memory first, so every write to the file is checked.
  std::vector<unsigned char> png;
  const auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (stbi_write_png_to_func(append, &png, w, h, 4, rgba.data(), w * 4) == 0)
    return fail("the PNG encoder failed");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return fail(std::strerror(errno));
  // fwrite may only fill stdio's buffer, so a full disk can show up first in fflush or fclose. The
  // reason is copied at once, before fclose can overwrite errno.
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size() && std::fflush(f) == 0;
  std::string why = ok ? "" : std::strerror(errno);
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    why = std::strerror(errno);
  }
  return ok || fail(why);
}

bool read_png(const std::string& path, int* w, int* h, std::vector<uint8_t>& rgba) {
  int channels = 0;
  // Asking for 4 channels makes stb expand grey and RGB files to RGBA, hence the factor 4 in the
  // size below; channels receives the file's own count.
  unsigned char* data = stbi_load(path.c_str(), w, h, &channels, 4);
  if (!data) return false;
  rgba.assign(data, data + static_cast<size_t>(*w) * static_cast<size_t>(*h) * 4);
  stbi_image_free(data);
  return true;
}

}  // namespace eng
