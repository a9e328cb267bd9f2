// Fonts for the UI: TrueType faces read with stb_truetype, a glyph atlas filled on demand, and the
// layout of a UTF-8 string into glyph quads inside a rectangle (wrapping, alignment, kerning).
// The atlas holds signed distance fields, one per glyph whatever size texts show it at: each is
// made once at kSdfBaseSize and the UI shader scales it, finding the outline where the distance
// crosses kSdfEdge, so text stays sharp from a small label to a title filling the screen.
// Font files are read when a text first needs them: the CJK collection (about 20 MB) only once a
// text has a character the Latin faces lack, so a run in English never reads it.
// The UiRenderer lays out every Text through here and uploads the atlas when it changed; the
// layout is pure CPU work, so tests and the draw-list bench run it without a GL context.
//
// Sizes are em sizes: a font size of 36 pixels makes the em square of every face 36 pixels, so a
// Latin face and a CJK fallback face set the same size side by side. Lines take their height from
// the text's primary face, whatever face each glyph came from.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/alignment.h"
#include "engine/ui/rect_transform.h"

namespace eng {

// Decodes UTF-8. A byte that does not start a valid sequence (a stray continuation byte, a
// truncated, overlong or surrogate sequence, a value past U+10FFFF) becomes one U+FFFD and
// decoding goes on with the next byte.
std::u32string decode_utf8(std::string_view text);

// Where a line may break before `next`: after a space, and between two CJK characters (those
// scripts do not separate words with spaces).
bool is_cjk(char32_t c);

// Which of the CJK collection's regional faces the fallback uses: the same character is drawn
// differently in Japan, mainland China and Taiwan.
enum class CjkRegion { Japanese, SimplifiedChinese, TraditionalChinese };
// The region for a language by the localization service's name for it ("Chinese Traditional");
// Japanese for every other language, whose texts have no CJK characters of their own.
CjkRegion cjk_region_for_language(std::string_view language_name);

class FontFace;

// The distance fields: a glyph's field is made at an em size of kSdfBaseSize pixels and reaches
// kSdfPadding pixels past its outline on every side. A texel holds kSdfEdge (of 255) on the
// outline, more inside and less outside, kSdfUnitsPerPixel per pixel of distance at the base size.
inline constexpr int kSdfBaseSize = 64;
inline constexpr int kSdfPadding = 8;
inline constexpr int kSdfEdge = 128;
inline constexpr float kSdfUnitsPerPixel = static_cast<float>(kSdfEdge) / kSdfPadding;

// A single-channel atlas the glyphs' distance fields are packed into, row by row on shelves.
struct GlyphAtlas {
  int width = 1024;
  int height = 1024;
  std::vector<uint8_t> pixels;  // width * height, top row first
  // Bumped whenever pixels change, so the renderer knows to upload again.
  uint64_t version = 0;
  // Bumped when the atlas was full and started over: quads laid out before are stale.
  uint64_t generation = 0;
};

// One glyph placed on screen: its ink box (pixels, y up like Rect) and where that box's distance
// field sits in the atlas, in atlas pixels (uv_min at the rectangle's min corner). Pixels rather
// than fractions, because the atlas may grow between the layout and the draw. The field goes on
// for `margin` pixels (kSdfPadding atlas pixels) around the box: a draw that spans it too gets
// the outline's soft edge, and any outline drawn around the glyph, whole.
struct GlyphQuad {
  Rect rect;
  vec2 uv_min{0.0f};
  vec2 uv_max{0.0f};
  float margin = 0.0f;
  char32_t codepoint = 0;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  int line_count = 0;
  // The widest line and the block's height (line_count line heights), in pixels.
  vec2 size{0.0f};
  float line_height = 0.0f;
};

class FontLibrary {
 public:
  // The name of the icon face load_system_fonts registers: a text whose font is this draws its
  // characters (private-use code points) as pictograms.
  static constexpr const char* kIconFace = "MaterialIcons";
  // The bold rounded face of titles and numbers that load_system_fonts registers.
  static constexpr const char* kDisplayFace = "Display";

  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Registers the system's DejaVu Sans (regular as "DejaVuSans", bold as "DejaVuSans-Bold"),
  // the Noto Sans CJK collection as the fallback, the icon face (kIconFace) and the display face
  // (kDisplayFace, Comfortaa Bold), each to be read when a text first needs it. False with the
  // reason when the Latin files are missing; a missing CJK collection, icon or display face is
  // only a warning (their texts then show missing-glyph boxes, or the default face's).
  bool load_system_fonts(std::string* error);
  // Reads a font file now and registers a face under `name` (`index` picks a face in a
  // collection).
  bool add_face(const std::string& name, const std::string& path, int index, std::string* error);
  // Registers a face whose file is read the first time a text uses it. A file that cannot be read
  // then is reported once in the log, and its texts use the default face.
  void add_face_on_demand(const std::string& name, const std::string& path, int index);
  // Reads a CJK collection now and makes it the fallback for every face; its faces are told apart
  // by their names ("... JP", "... SC", "... TC").
  bool set_cjk_collection(const std::string& path, std::string* error);
  // The same, read the first time a text has a character its face lacks.
  void set_cjk_collection_on_demand(const std::string& path);
  // How many glyphs the atlas holds now (one entry per face and glyph, whatever the sizes).
  size_t glyph_count() const { return glyphs_.size(); }
  // Every font file this library has read or tried to, in that order.
  const std::vector<std::string>& files_read() const { return files_read_; }
  void set_cjk_region(CjkRegion region) { region_ = region; }
  CjkRegion cjk_region() const { return region_; }
  // Registered, read or not.
  bool has_face(std::string_view name) const { return faces_.count(std::string(name)) != 0; }

  // Lays `text` out in `rect` (pixels, y up) at an em size of `size_px`. Lines wrap at the
  // rectangle's width (a word longer than the width breaks between characters); '\n' breaks a
  // line. The block aligns in the rectangle by `alignment` and may overflow it. An unknown font
  // name uses DejaVuSans. A glyph's distance field is made the first time any text shows it, at
  // whatever size; later texts of every size reuse it.
  TextLayout layout(std::string_view font, std::string_view text, float size_px, const Rect& rect,
                    Alignment alignment);

  const GlyphAtlas& atlas() const { return atlas_; }

 private:
  struct GlyphKey {
    const FontFace* face;
    int glyph;
    friend bool operator<(const GlyphKey& a, const GlyphKey& b) {
      if (a.face != b.face) return a.face < b.face;
      return a.glyph < b.glyph;
    }
  };
  // At the base size: the ink box (the field less its padding) in the atlas, top-left origin,
  // and the box's top-left from the pen, y down.
  struct AtlasGlyph {
    int x = 0, y = 0, w = 0, h = 0;
    int x_offset = 0, y_offset = 0;
  };

  TextLayout layout_once(std::string_view font, std::string_view text, float size_px,
                         const Rect& rect, Alignment alignment);
  FontFace* face_for(std::string_view name);
  // Reads an on-demand face's file the first time; false when it cannot be used.
  bool ready(FontFace& face);
  // The fallback face for the region, reading the collection the first time.
  FontFace* cjk_face();
  bool read_cjk_collection(const std::string& path, std::string* error);
  const AtlasGlyph& glyph_field(const FontFace* face, int glyph);
  void clear_atlas();

  std::map<std::string, std::unique_ptr<FontFace>, std::less<>> faces_;
  std::vector<std::unique_ptr<FontFace>> cjk_faces_;
  std::string cjk_path_;  // read on demand while cjk_faces_ is empty and the path is set
  std::vector<std::string> files_read_;
  CjkRegion region_ = CjkRegion::Japanese;
  GlyphAtlas atlas_;
  std::map<GlyphKey, AtlasGlyph> glyphs_;
  int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
};

}  // namespace eng
