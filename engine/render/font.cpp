// Font faces, the on-demand atlas of glyph distance fields and text layout (see font.h).
#include "engine/render/font.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/core/log.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace eng {

// A font file's bytes, mapped read-only where the system allows it (only the parts texts touch
// take memory: a CJK collection is large and a text uses few of its glyphs), else read whole.
class FontBytes {
 public:
  FontBytes() = default;
  FontBytes(const FontBytes&) = delete;
  FontBytes& operator=(const FontBytes&) = delete;
  ~FontBytes() {
    if (map_) munmap(map_, size_);
  }

  // Null when the file cannot be read or is empty.
  static std::shared_ptr<FontBytes> open(const std::string& path) {
    auto bytes = std::make_shared<FontBytes>();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      struct stat st {};
      if (fstat(fd, &st) == 0 && st.st_size > 0) {
        void* map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
          bytes->map_ = map;
          bytes->size_ = static_cast<size_t>(st.st_size);
        }
      }
      ::close(fd);
      if (bytes->map_) return bytes;
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return nullptr;
    const std::streamsize size = in.tellg();
    if (size <= 0) return nullptr;
    bytes->owned_.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes->owned_.data()), size)) return nullptr;
    bytes->size_ = bytes->owned_.size();
    return bytes;
  }

  const uint8_t* data() const { return map_ ? static_cast<const uint8_t*>(map_) : owned_.data(); }
  size_t size() const { return size_; }

 private:
  void* map_ = nullptr;
  size_t size_ = 0;
  std::vector<uint8_t> owned_;
};

class FontFace {
 public:
  std::string name;
  // Where an on-demand face is read from, until it is.
  std::string path;
  int index = 0;
  enum class State { Waiting, Ready, Broken } state = State::Ready;
  std::shared_ptr<const FontBytes> data;  // a collection's faces share the file
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, line_gap = 0;  // font units

  float scale(float size_px) const { return stbtt_ScaleForMappingEmToPixels(&info, size_px); }
  int glyph(char32_t c) const { return stbtt_FindGlyphIndex(&info, static_cast<int>(c)); }
};

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr int kMaxAtlasHeight = 4096;

// Fills `face` from the file's bytes; false with the reason when they are not a font.
bool init_face(FontFace& face, std::shared_ptr<const FontBytes> data, int index,
               const std::string& path, std::string* error) {
  const int offset = stbtt_GetFontOffsetForIndex(data->data(), index);
  face.data = std::move(data);
  if (offset < 0 || !stbtt_InitFont(&face.info, face.data->data(), offset)) {
    if (error) *error = path + ": not a font (face " + std::to_string(index) + ")";
    face.data.reset();
    return false;
  }
  stbtt_GetFontVMetrics(&face.info, &face.ascent, &face.descent, &face.line_gap);
  return true;
}

bool readable_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}

// The family name from the face's name table, as ASCII (the CJK names we look for are ASCII).
std::string family_name(const FontFace& face) {
  int len = 0;
  const char* s = stbtt_GetFontNameString(&face.info, &len, STBTT_PLATFORM_ID_MICROSOFT,
                                          STBTT_MS_EID_UNICODE_BMP, STBTT_MS_LANG_ENGLISH, 1);
  std::string out;
  for (int i = 1; s && i < len; i += 2) out += s[i];  // UTF-16BE: the low byte of each unit
  return out;
}

// The leading space makes cjk_face match a whole last word of the family name, not just its last
// two letters.
const char* region_tag(CjkRegion r) {
  switch (r) {
    case CjkRegion::Japanese: return " JP";
    case CjkRegion::SimplifiedChinese: return " SC";
    case CjkRegion::TraditionalChinese: return " TC";
  }
  return " JP";
}

// A glyph's signed distance field at `scale`, reaching `pad` pixels past its outline: w * h
// texels, top row first, whose box's top-left lies at (x_offset, y_offset) from the pen, y down.
// Made from the outline itself: its curves (quadratic in TrueType faces, cubic in the CJK
// collection's CFF ones) are cut into short straight pieces, each texel takes its distance to the
// nearest piece and its sign from the non-zero winding rule along its row.
struct GlyphField {
  int w = 0, h = 0, x_offset = 0, y_offset = 0;
  std::vector<uint8_t> texels;
};

GlyphField make_glyph_field(const stbtt_fontinfo& info, int glyph, float scale, int pad) {
  GlyphField f;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &x0, &y0, &x1, &y1);
  if (x1 <= x0 || y1 <= y0) return f;
  stbtt_vertex* verts = nullptr;
  const int count = stbtt_GetGlyphShape(&info, glyph, &verts);
  if (count <= 0) return f;

  // The outline in the field's pixels (y down, texel centres at +0.5).
  struct Segment {
    vec2 a, b;
  };
  std::vector<Segment> segments;
  const vec2 origin(static_cast<float>(x0 - pad), static_cast<float>(y0 - pad));
  const auto at = [&](float x, float y) { return vec2(x * scale, -y * scale) - origin; };
  vec2 pen(0.0f), start(0.0f);
  const auto line_to = [&](vec2 p) {
    if (p != pen) segments.push_back({pen, p});
    pen = p;
  };
  // Pieces about a pixel long keep the flattened curve within a few hundredths of a pixel.
  const auto pieces = [](float length) {
    return std::clamp(static_cast<int>(std::ceil(length)), 1, 64);
  };
  for (int i = 0; i < count; ++i) {
    const stbtt_vertex& v = verts[i];
    const vec2 p = at(v.x, v.y);
    switch (v.type) {
      case STBTT_vmove:
        if (pen != start) line_to(start);
        pen = start = p;
        break;
      case STBTT_vline: line_to(p); break;
      case STBTT_vcurve: {
        const vec2 p0 = pen, c = at(v.cx, v.cy);
        const int n = pieces(glm::distance(p0, c) + glm::distance(c, p));
        for (int k = 1; k <= n; ++k) {
          const float t = static_cast<float>(k) / static_cast<float>(n);
          line_to((1 - t) * (1 - t) * p0 + 2 * (1 - t) * t * c + t * t * p);
        }
        break;
      }
      case STBTT_vcubic: {
        const vec2 p0 = pen, c0 = at(v.cx, v.cy), c1 = at(v.cx1, v.cy1);
        const int n = pieces(glm::distance(p0, c0) + glm::distance(c0, c1) + glm::distance(c1, p));
        for (int k = 1; k <= n; ++k) {
          const float t = static_cast<float>(k) / static_cast<float>(n), u = 1 - t;
          line_to(u * u * u * p0 + 3 * u * u * t * c0 + 3 * u * t * t * c1 + t * t * t * p);
        }
        break;
      }
      default: break;
    }
  }
  if (pen != start) line_to(start);
  stbtt_FreeShape(&info, verts);

  f.w = x1 - x0 + 2 * pad;
  f.h = y1 - y0 + 2 * pad;
  f.x_offset = x0 - pad;
  f.y_offset = y0 - pad;
  const size_t n = static_cast<size_t>(f.w) * static_cast<size_t>(f.h);
  const float far = static_cast<float>(pad + 1);
  std::vector<float> dist2(n, far * far);
  // Each piece only reaches the texels within `pad` of it.
  for (const Segment& s : segments) {
    const vec2 lo = glm::min(s.a, s.b) - vec2(far), hi = glm::max(s.a, s.b) + vec2(far);
    const int i0 = std::max(0, static_cast<int>(std::floor(lo.x)));
    const int i1 = std::min(f.w - 1, static_cast<int>(std::ceil(hi.x)));
    const int j0 = std::max(0, static_cast<int>(std::floor(lo.y)));
    const int j1 = std::min(f.h - 1, static_cast<int>(std::ceil(hi.y)));
    const vec2 d = s.b - s.a;
    const float len2 = glm::dot(d, d);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        const vec2 p(static_cast<float>(i) + 0.5f, static_cast<float>(j) + 0.5f);
        const float t = len2 > 0.0f ? std::clamp(glm::dot(p - s.a, d) / len2, 0.0f, 1.0f) : 0.0f;
        const vec2 e = p - (s.a + t * d);
        float& best =
            dist2[static_cast<size_t>(j) * static_cast<size_t>(f.w) + static_cast<size_t>(i)];
        best = std::min(best, glm::dot(e, e));
      }
  }
  // Inside where the outline winds round the texel's centre: crossings of its row, left to right.
  f.texels.resize(n);
  std::vector<std::pair<float, int>> crossings;
  for (int j = 0; j < f.h; ++j) {
    const float y = static_cast<float>(j) + 0.5f;
    crossings.clear();
    for (const Segment& s : segments)
      if ((s.a.y <= y) != (s.b.y <= y))
        crossings.emplace_back(s.a.x + (y - s.a.y) * (s.b.x - s.a.x) / (s.b.y - s.a.y),
                               s.b.y > s.a.y ? 1 : -1);
    std::sort(crossings.begin(), crossings.end());
    size_t next = 0;
    int winding = 0;
    for (int i = 0; i < f.w; ++i) {
      const float x = static_cast<float>(i) + 0.5f;
      while (next < crossings.size() && crossings[next].first < x)
        winding += crossings[next++].second;
      const size_t k = static_cast<size_t>(j) * static_cast<size_t>(f.w) + static_cast<size_t>(i);
      const float d = std::sqrt(dist2[k]) * (winding != 0 ? 1.0f : -1.0f);
      f.texels[k] = static_cast<uint8_t>(
          std::clamp(std::lround(static_cast<float>(kSdfEdge) + d * kSdfUnitsPerPixel), 0L, 255L));
    }
  }
  return f;
}

// One code point after face selection. A '\n' stays in the list as a marker with no glyph and no
// advance, so line breaking can find it.
struct Item {
  char32_t c;
  const FontFace* face;
  int glyph;
  float advance;
  float kern_before;  // against the previous glyph when both come from the same face
};

}  // namespace

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  // Each code point takes at least one byte, so this is enough room for the whole result.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<uint8_t>(text[i]);
    int extra = 0;
    char32_t c = 0;
    // The smallest value that needs this many bytes; anything below it is an overlong form. C0 80
    // decodes to 0, under 0x80, and is refused.
    char32_t min = 0;
    if (b0 < 0x80) {
      out += b0;
      ++i;
      continue;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, c = b0 & 0x07, min = 0x10000;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text fails here, before the loop could read past it.
    bool ok = i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto b = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80) ok = false;
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      c = (c << 6) | (b & 0x3F);
    }
    if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += kReplacement;
      // Steps over the lead byte only, so a good character right after a broken start survives: E2
      // 41 gives U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out += c;
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

bool is_cjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) ||  // radicals, CJK punctuation, kana, unified ideographs
         (c >= 0xAC00 && c <= 0xD7AF) ||  // hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
         (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
         (c >= 0x20000 && c <= 0x3FFFF);  // supplementary ideographs
}

CjkRegion cjk_region_for_language(std::string_view language_name) {
  if (language_name == "Chinese Simplified") return CjkRegion::SimplifiedChinese;
  if (language_name == "Chinese Traditional") return CjkRegion::TraditionalChinese;
  return CjkRegion::Japanese;
}

// A fresh GlyphAtlas has no pixels; clear_atlas allocates them and sets the shelf position before
// the first glyph.
FontLibrary::FontLibrary() { clear_atlas(); }
// Defined here because the header only declares FontFace, and the unique_ptr members need the full
// type to delete it.
FontLibrary::~FontLibrary() = default;

bool FontLibrary::load_system_fonts(std::string* error) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  for (const char* name : {"DejaVuSans", "DejaVuSans-Bold"}) {
    const std::string path = dejavu + name + ".ttf";
    if (!readable_file(path)) {
      if (error) *error = path + ": cannot read the font";
      return false;
    }
    add_face_on_demand(name, path, 0);
  }
  const std::string cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  if (readable_file(cjk))
    set_cjk_collection_on_demand(cjk);
  else
    log_warning("no CJK font, Japanese and Chinese texts will show boxes: " + cjk +
                ": cannot read the font");
  // The icon face: pictograms at private-use code points, for texts that name it as their font.
  const std::string icons =
      "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
  if (readable_file(icons))
    add_face_on_demand(kIconFace, icons, 0);
  else
    log_warning("no icon font, icon texts will show boxes: " + icons + ": cannot read the font");
  // The display face of titles and numbers; without it they fall back to the default face.
  const std::string display = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
  if (readable_file(display))
    add_face_on_demand(kDisplayFace, display, 0);
  else
    log_warning("no display font, titles will use the default face: " + display +
                ": cannot read the font");
  return true;
}

bool FontLibrary::add_face(const std::string& name, const std::string& path, int index,
                           std::string* error) {
  auto data = FontBytes::open(path);
  files_read_.push_back(path);
  if (!data) {
    if (error) *error = path + ": cannot read the font";
    return false;
  }
  auto face = std::make_unique<FontFace>();
  if (!init_face(*face, std::move(data), index, path, error)) return false;
  face->name = name;
  faces_[name] = std::move(face);
  return true;
}

void FontLibrary::add_face_on_demand(const std::string& name, const std::string& path, int index) {
  auto face = std::make_unique<FontFace>();
  face->name = name;
  face->path = path;
  face->index = index;
  face->state = FontFace::State::Waiting;
  faces_[name] = std::move(face);
}

bool FontLibrary::ready(FontFace& face) {
  if (face.state == FontFace::State::Waiting) {
    std::string why = face.path + ": cannot read the font";
    auto data = FontBytes::open(face.path);
    files_read_.push_back(face.path);
    const bool ok = data && init_face(face, std::move(data), face.index, face.path, &why);
    face.state = ok ? FontFace::State::Ready : FontFace::State::Broken;
    if (!ok) log_error("font '" + face.name + "': " + why);
  }
  return face.state == FontFace::State::Ready;
}

bool FontLibrary::set_cjk_collection(const std::string& path, std::string* error) {
  cjk_path_.clear();
  return read_cjk_collection(path, error);
}

void FontLibrary::set_cjk_collection_on_demand(const std::string& path) {
  cjk_faces_.clear();
  cjk_path_ = path;
}

bool FontLibrary::read_cjk_collection(const std::string& path, std::string* error) {
  auto data = FontBytes::open(path);
  files_read_.push_back(path);
  if (!data) {
    if (error) *error = path + ": cannot read the font";
    return false;
  }
  const int count = std::max(1, stbtt_GetNumberOfFonts(data->data()));
  std::vector<std::unique_ptr<FontFace>> faces;
  for (int i = 0; i < count; ++i) {
    auto face = std::make_unique<FontFace>();
    if (!init_face(*face, data, i, path, error)) return false;
    face->name = family_name(*face);
    faces.push_back(std::move(face));
  }
  cjk_faces_ = std::move(faces);
  return true;
}

FontFace* FontLibrary::face_for(std::string_view name) {
  if (auto it = faces_.find(name); it != faces_.end() && ready(*it->second))
    return it->second.get();
  if (auto it = faces_.find(std::string_view("DejaVuSans"));
      it != faces_.end() && ready(*it->second))
    return it->second.get();
  for (auto& [n, face] : faces_)
    if (ready(*face)) return face.get();
  return nullptr;
}

FontFace* FontLibrary::cjk_face() {
  if (cjk_faces_.empty() && !cjk_path_.empty()) {
    const std::string path = std::exchange(cjk_path_, std::string());
    std::string why;
    if (!read_cjk_collection(path, &why))
      log_warning("no CJK font, Japanese and Chinese texts will show boxes: " + why);
  }
  if (cjk_faces_.empty()) return nullptr;
  const std::string tag = region_tag(region_);
  for (const auto& f : cjk_faces_)
    if (f->name.size() >= tag.size() &&
        f->name.compare(f->name.size() - tag.size(), tag.size(), tag) == 0)
      return f.get();
  return cjk_faces_.front().get();
}

// Empties the atlas and forgets every cached glyph, so references from glyph_bitmap and quads laid
// out earlier no longer hold. The new generation number is how layout notices.
void FontLibrary::clear_atlas() {
  atlas_.width = 1024;
  atlas_.height = 512;
  atlas_.pixels.assign(static_cast<size_t>(atlas_.width) * static_cast<size_t>(atlas_.height), 0);
  ++atlas_.version;
  ++atlas_.generation;
  glyphs_.clear();
  // Pixel (0, 0) stays blank: quads without coverage (spaces) point there.
  shelf_x_ = 1;
  shelf_y_ = 1;
  shelf_h_ = 0;
}

const FontLibrary::AtlasGlyph& FontLibrary::glyph_field(const FontFace* face, int glyph) {
  const GlyphKey key{face, glyph};
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  // Empty for a glyph without an outline (a space).
  const GlyphField field = make_glyph_field(
      face->info, glyph, face->scale(static_cast<float>(kSdfBaseSize)), kSdfPadding);
  const int w = field.w, h = field.h;
  AtlasGlyph g;
  constexpr int gap = 1;
  // A field bigger than the largest atlas would never fit, however often it started over.
  if (field.texels.empty() || w + 2 * gap > atlas_.width || h + 2 * gap > kMaxAtlasHeight)
    return glyphs_.emplace(key, g).first->second;
  if (shelf_x_ + w + gap > atlas_.width) {
    shelf_x_ = 1;
    shelf_y_ += shelf_h_ + gap;
    shelf_h_ = 0;
  }
  while (shelf_y_ + h + gap > atlas_.height) {
    if (atlas_.height >= kMaxAtlasHeight) {
      clear_atlas();
      return glyph_field(face, glyph);
    }
    // Growing downwards keeps every placed glyph where it is; quads carry atlas pixels, so the
    // ones laid out earlier this frame stay right.
    atlas_.height *= 2;
    atlas_.pixels.resize(static_cast<size_t>(atlas_.width) * static_cast<size_t>(atlas_.height), 0);
  }
  for (int row = 0; row < h; ++row)
    std::copy_n(field.texels.data() + static_cast<size_t>(row) * static_cast<size_t>(w), w,
                atlas_.pixels.data() +
                    static_cast<size_t>(shelf_y_ + row) * static_cast<size_t>(atlas_.width) +
                    static_cast<size_t>(shelf_x_));
  g.x = shelf_x_ + kSdfPadding;
  g.y = shelf_y_ + kSdfPadding;
  g.w = w - 2 * kSdfPadding;
  g.h = h - 2 * kSdfPadding;
  g.x_offset = field.x_offset + kSdfPadding;
  g.y_offset = field.y_offset + kSdfPadding;
  shelf_x_ += w + gap;
  shelf_h_ = std::max(shelf_h_, h);
  ++atlas_.version;
  return glyphs_.emplace(key, g).first->second;
}

TextLayout FontLibrary::layout(std::string_view font, std::string_view text, float size_px,
                               const Rect& rect, Alignment alignment) {
  const uint64_t generation = atlas_.generation;
  TextLayout out = layout_once(font, text, size_px, rect, alignment);
  // The atlas filled up and started over part-way: the earlier quads point at old places.
  if (atlas_.generation != generation) out = layout_once(font, text, size_px, rect, alignment);
  return out;
}

TextLayout FontLibrary::layout_once(std::string_view font, std::string_view text, float size_px,
                                    const Rect& rect, Alignment alignment) {
  TextLayout out;
  const FontFace* primary = face_for(font);
  if (!primary) return out;
  const float size = std::max(1.0f, size_px);
  // Base-size field pixels to this size's pixels.
  const float field_scale = size / static_cast<float>(kSdfBaseSize);
  // Looked for (and the collection read) only when a glyph is missing from the primary face.
  const FontFace* fallback = nullptr;
  bool fallback_looked_for = false;

  std::vector<Item> items;
  const std::u32string codepoints = decode_utf8(text);
  items.reserve(codepoints.size());
  for (char32_t c : codepoints) {
    if (c == '\r') continue;
    Item it{c, primary, 0, 0.0f, 0.0f};
    if (c != '\n') {
      it.glyph = primary->glyph(c);
      if (it.glyph == 0 && !fallback_looked_for) {
        fallback = cjk_face();
        fallback_looked_for = true;
      }
      if (it.glyph == 0 && fallback) {
        if (const int g = fallback->glyph(c)) it.face = fallback, it.glyph = g;
      }
      int advance = 0, lsb = 0;
      stbtt_GetGlyphHMetrics(&it.face->info, it.glyph, &advance, &lsb);
      it.advance = static_cast<float>(advance) * it.face->scale(size);
      if (!items.empty() && items.back().face == it.face && items.back().c != '\n')
        it.kern_before = static_cast<float>(stbtt_GetGlyphKernAdvance(
                             &it.face->info, items.back().glyph, it.glyph)) *
                         it.face->scale(size);
    }
    items.push_back(it);
  }

  // Greedy line breaking: [begin, end) of each line, the next line starting at `next`.
  struct Line {
    size_t begin, end;
    float width;
  };
  std::vector<Line> lines;
  const float max_width = rect.width();
  const bool wrap = max_width > 0.0f;
  size_t i = 0;
  const size_t n = items.size();
  while (true) {
    const size_t start = i;
    size_t end = n, next = n, brk = std::string::npos;
    float x = 0.0f;
    for (size_t j = start; j < n; ++j) {
      const Item& it = items[j];
      if (it.c == '\n') {
        end = j, next = j + 1;
        break;
      }
      if (is_cjk(it.c) && j > start) brk = j;
      const float w = x + (j > start ? it.kern_before : 0.0f) + it.advance;
      if (wrap && it.c != ' ' && w > max_width + 0.01f && j > start) {
        end = next = brk != std::string::npos ? brk : j;
        break;
      }
      x = w;
      if (it.c == ' ' || is_cjk(it.c)) brk = j + 1;
    }
    // Trailing spaces neither count for alignment nor start the next line.
    size_t trimmed = end;
    while (trimmed > start && items[trimmed - 1].c == ' ') --trimmed;
    float width = 0.0f;
    for (size_t j = start; j < trimmed; ++j)
      width += (j > start ? items[j].kern_before : 0.0f) + items[j].advance;
    lines.push_back({start, trimmed, width});
    if (next >= n) {
      if (next == n && end < n) lines.push_back({n, n, 0.0f});  // text ending in '\n'
      break;
    }
    i = next;
    if (end == next)
      while (i < n && items[i].c == ' ') ++i;
  }

  const float pscale = primary->scale(size);
  out.line_height =
      static_cast<float>(primary->ascent - primary->descent + primary->line_gap) * pscale;
  out.line_count = static_cast<int>(lines.size());
  const float block_h = out.line_height * static_cast<float>(lines.size());
  for (const Line& l : lines) out.size.x = std::max(out.size.x, l.width);
  out.size.y = block_h;

  const vec2 frac = alignment_fraction(alignment);
  const float top = rect.min.y + block_h + (rect.height() - block_h) * frac.y;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    const float baseline = std::round(top - static_cast<float>(primary->ascent) * pscale -
                                      static_cast<float>(li) * out.line_height);
    float pen = std::round(rect.min.x + (rect.width() - l.width) * frac.x);
    for (size_t j = l.begin; j < l.end; ++j) {
      const Item& it = items[j];
      if (j > l.begin) pen += it.kern_before;
      const AtlasGlyph& g = glyph_field(it.face, it.glyph);
      if (g.w > 0 && g.h > 0) {
        GlyphQuad q;
        q.codepoint = it.c;
        const float left = std::round(pen) + static_cast<float>(g.x_offset) * field_scale;
        const float top_px = baseline - static_cast<float>(g.y_offset) * field_scale;
        q.rect = {{left, top_px - static_cast<float>(g.h) * field_scale},
                  {left + static_cast<float>(g.w) * field_scale, top_px}};
        q.uv_min = {static_cast<float>(g.x), static_cast<float>(g.y + g.h)};
        q.uv_max = {static_cast<float>(g.x + g.w), static_cast<float>(g.y)};
        q.margin = static_cast<float>(kSdfPadding) * field_scale;
        out.quads.push_back(q);
      }
      pen += it.advance;
    }
  }
  return out;
}

}  // namespace eng
