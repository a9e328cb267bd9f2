// Text layout without GL: UTF-8 decoding, em sizing across the Latin and CJK faces, the per-glyph
// fallback and its regional faces, the icon and display faces, font files read only when a text
// needs them, kerning, wrapping and alignment in a rectangle, and the atlas of distance fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/font.h"
#include "tests/machine_needs.h"

namespace eng::test {
namespace {

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!fonts.load_system_fonts(&error)) HOLDRUN_SKIP_OR_FAIL() << "no system fonts: " << error;
  }

  // Lays out in a wide, tall rectangle at the origin so positions read as offsets.
  TextLayout at_origin(std::string_view text, float size = 40.0f,
                       Alignment a = Alignment::UpperLeft) {
    return fonts.layout("DejaVuSans", text, size, {{0.0f, -1000.0f}, {4000.0f, 0.0f}}, a);
  }

  // Bounding box of every quad.
  static Rect bounds(const TextLayout& l) {
    Rect r{vec2(1e9f), vec2(-1e9f)};
    for (const GlyphQuad& q : l.quads) {
      r.min = glm::min(r.min, q.rect.min);
      r.max = glm::max(r.max, q.rect.max);
    }
    return r;
  }

  // The distance field of a quad's ink box, read back from the atlas; `grow` atlas pixels more on
  // every side (up to kSdfPadding, where the field ends).
  std::vector<uint8_t> bitmap(const GlyphQuad& q, int grow = 0) const {
    const GlyphAtlas& a = fonts.atlas();
    std::vector<uint8_t> out;
    for (int y = static_cast<int>(q.uv_max.y) - grow; y < static_cast<int>(q.uv_min.y) + grow; ++y)
      for (int x = static_cast<int>(q.uv_min.x) - grow; x < static_cast<int>(q.uv_max.x) + grow;
           ++x)
        out.push_back(a.pixels[static_cast<size_t>(y) * static_cast<size_t>(a.width) +
                               static_cast<size_t>(x)]);
    return out;
  }
  // The share of a quad's ink box that lies inside the glyph's outline.
  double inside_share(const GlyphQuad& q) const {
    const auto px = bitmap(q);
    const auto inside = std::count_if(px.begin(), px.end(), [](uint8_t v) { return v > kSdfEdge; });
    return px.empty() ? 0.0 : static_cast<double>(inside) / static_cast<double>(px.size());
  }

  FontLibrary fonts;
};

TEST(Utf8, DecodesValidSequencesAndReplacesEachBadByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
  };
  const Case cases[] = {
      {"ascii", "Ab 1", U"Ab 1"},
      {"two, three and four bytes", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80",
       U"\u00E9\u65E5\U0001F600"},
      {"stray continuation byte", "a\x80z", U"a\uFFFDz"},
      {"truncated at the end", "a\xE6\x97", U"a\uFFFD\uFFFD"},
      {"broken by an ascii byte", "\xE6Xz", U"\uFFFDXz"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"surrogate half", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead byte", "\xFF", U"\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_utf8(c.bytes), c.expected) << c.name;
}

TEST_F(Fonts, EmSizingMakesLatinAndCjkLinesAgree) {
  const TextLayout latin = at_origin("Hg", 40.0f);
  const TextLayout cjk = at_origin("日日", 40.0f);
  ASSERT_EQ(latin.quads.size(), 2u);
  ASSERT_EQ(cjk.quads.size(), 2u);
  EXPECT_EQ(latin.line_height, cjk.line_height);
  // An ideograph fills about one em; its height is near the Latin capital's, not half or double.
  EXPECT_NEAR(cjk.quads[1].rect.min.x - cjk.quads[0].rect.min.x, 40.0f, 1.0f);
  const float cap = latin.quads[0].rect.height();
  const float ideograph = cjk.quads[0].rect.height();
  EXPECT_GT(ideograph, cap * 0.9f);
  EXPECT_LT(ideograph, cap * 1.4f);
  // Sizes scale linearly.
  const TextLayout big = at_origin("日日", 80.0f);
  EXPECT_NEAR(big.quads[1].rect.min.x - big.quads[0].rect.min.x, 80.0f, 1.0f);
  EXPECT_NEAR(big.line_height, 2.0f * cjk.line_height, 1.0f);
}

TEST_F(Fonts, FallsBackPerGlyphAndPicksTheRegionalFace) {
  // Without the CJK collection the ideograph is the Latin face's missing-glyph box.
  FontLibrary latin_only;
  std::string error;
  ASSERT_TRUE(latin_only.add_face("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                  0, &error))
      << error;
  const Rect wide{{0.0f, -1000.0f}, {4000.0f, 0.0f}};
  const TextLayout boxes =
      latin_only.layout("DejaVuSans", "A直", 40.0f, wide, Alignment::UpperLeft);
  const TextLayout mixed = fonts.layout("DejaVuSans", "A直", 40.0f, wide, Alignment::UpperLeft);
  ASSERT_EQ(mixed.quads.size(), 2u);
  ASSERT_EQ(boxes.quads.size(), 2u);
  EXPECT_EQ(mixed.quads[0].rect, boxes.quads[0].rect) << "the Latin glyph stays in its own face";
  EXPECT_NE(mixed.quads[1].rect, boxes.quads[1].rect);

  // The same character is drawn differently in Japan and in mainland China.
  fonts.set_cjk_region(CjkRegion::Japanese);
  const auto jp = bitmap(at_origin("直").quads.at(0));
  fonts.set_cjk_region(CjkRegion::SimplifiedChinese);
  const auto sc = bitmap(at_origin("直").quads.at(0));
  fonts.set_cjk_region(CjkRegion::Japanese);
  EXPECT_EQ(bitmap(at_origin("直").quads.at(0)), jp) << "the atlas keeps each face's glyph apart";
  EXPECT_NE(jp, sc);

  EXPECT_EQ(cjk_region_for_language("Chinese Simplified"), CjkRegion::SimplifiedChinese);
  EXPECT_EQ(cjk_region_for_language("Chinese Traditional"), CjkRegion::TraditionalChinese);
  EXPECT_EQ(cjk_region_for_language("Japanese"), CjkRegion::Japanese);
  EXPECT_EQ(cjk_region_for_language("English"), CjkRegion::Japanese);
}

TEST_F(Fonts, FontFilesAreReadWhenATextFirstNeedsThem) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  const std::string regular = dejavu + "DejaVuSans.ttf", bold = dejavu + "DejaVuSans-Bold.ttf";
  const std::string cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  EXPECT_TRUE(fonts.files_read().empty()) << "registering the system fonts reads none";

  // Latin texts, accents and symbols included, never need the CJK collection.
  EXPECT_EQ(at_origin("Hold to run!").quads.size(), 10u);
  at_origin("Café — ×2, 100%");
  const Rect rect{{0.0f, -100.0f}, {1000.0f, 0.0f}};
  fonts.layout("DejaVuSans-Bold", "LEVEL 3", 30.0f, rect, Alignment::UpperLeft);
  EXPECT_EQ(fonts.files_read(), (std::vector<std::string>{regular, bold}));

  // The first text with a character the Latin face lacks reads the collection, once.
  EXPECT_EQ(at_origin("走る").quads.size(), 2u);
  at_origin("日本 Go");
  EXPECT_EQ(fonts.files_read(), (std::vector<std::string>{regular, bold, cjk}));
}

TEST_F(Fonts, AFaceWhoseFileIsNoFontDrawsInTheDefaultFaceAndIsTriedOnce) {
  const std::string junk = ::testing::TempDir() + "not_a_font.ttf";
  {
    std::ofstream out(junk, std::ios::binary);
    out << std::string(4096, 'x');
  }
  fonts.add_face_on_demand("Junk", junk, 0);
  EXPECT_TRUE(fonts.has_face("Junk"));
  const Rect rect{{0.0f, -100.0f}, {1000.0f, 0.0f}};
  const TextLayout fallback = fonts.layout("Junk", "Run", 30.0f, rect, Alignment::UpperLeft);
  const TextLayout known = fonts.layout("DejaVuSans", "Run", 30.0f, rect, Alignment::UpperLeft);
  ASSERT_EQ(fallback.quads.size(), known.quads.size());
  for (size_t i = 0; i < known.quads.size(); ++i)
    EXPECT_EQ(fallback.quads[i].rect, known.quads[i].rect);
  fonts.layout("Junk", "Again", 30.0f, rect, Alignment::UpperLeft);
  EXPECT_EQ(std::count(fonts.files_read().begin(), fonts.files_read().end(), junk), 1);

  // Read at once, the same file is an error naming it.
  FontLibrary eager;
  std::string error;
  EXPECT_FALSE(eager.add_face("Junk", junk, 0, &error));
  EXPECT_NE(error.find(junk), std::string::npos) << error;
  EXPECT_NE(error.find("not a font"), std::string::npos) << error;
  std::remove(junk.c_str());
}

TEST_F(Fonts, TheIconFaceDrawsPictogramsForTheTextsThatNameIt) {
  if (!fonts.has_face(FontLibrary::kIconFace)) HOLDRUN_SKIP_OR_FAIL() << "no icon font";
  const Rect rect{{0.0f, -200.0f}, {1000.0f, 0.0f}};
  const std::string star = "\uE838", gem = "\uEAD5";
  fonts.layout("DejaVuSans", "Run", 30.0f, rect, Alignment::UpperLeft);
  const size_t before = fonts.files_read().size();
  const TextLayout icons =
      fonts.layout(FontLibrary::kIconFace, star + gem, 100.0f, rect, Alignment::UpperLeft);
  ASSERT_EQ(fonts.files_read().size(), before + 1) << "read the first time a text names it";
  EXPECT_NE(fonts.files_read().back().find("MaterialIcons"), std::string::npos);
  ASSERT_EQ(icons.quads.size(), 2u);
  for (const GlyphQuad& q : icons.quads) {
    // A pictogram fills most of its em square; a missing-glyph box from another face would be a
    // narrow upright rectangle.
    EXPECT_GT(q.rect.width(), 60.0f) << std::hex << static_cast<uint32_t>(q.codepoint);
    EXPECT_GT(q.rect.height(), 60.0f);
    EXPECT_LE(q.rect.width(), 101.0f);
  }
  EXPECT_NE(bitmap(icons.quads[0]), bitmap(icons.quads[1])) << "a star and a gem differ";
  // In any other face the same characters are not icons.
  const TextLayout latin = fonts.layout("DejaVuSans", star, 100.0f, rect, Alignment::UpperLeft);
  ASSERT_EQ(latin.quads.size(), 1u);
  EXPECT_NE(bitmap(latin.quads[0]), bitmap(icons.quads[0]));
}

TEST_F(Fonts, KerningPullsPairsTogether) {
  const float av = at_origin("AV").quads.at(1).rect.min.x - at_origin("V").quads.at(0).rect.min.x;
  const float ah = at_origin("AH").quads.at(1).rect.min.x - at_origin("H").quads.at(0).rect.min.x;
  const float a_advance =
      at_origin("A ").size.x;  // trailing spaces are not measured: A's own width
  EXPECT_LT(av, ah - 1.0f);
  EXPECT_GT(ah, a_advance - 1.0f);
}

TEST_F(Fonts, WrapsAtSpacesBetweenIdeographsAndInsideOverlongWords) {
  struct Case {
    const char* text;
    float width;
    int lines;
  };
  const Case cases[] = {
      {"one two three", 4000.0f, 1},   {"one two three", 150.0f, 3},  // each word alone
      {"one two three", 220.0f, 2},                                   // "one two" fits
      {"one\ntwo", 4000.0f, 2},                                       // explicit break
      {"one\n", 4000.0f, 2},            // an empty last line still counts
      {"日本語のテキスト", 130.0f, 3},  // 8 ideographs of one em, 3 to a line
      {"mmmmmmmm", 100.0f, 4},          // no break point: split between letters, 2 a line
  };
  for (const Case& c : cases) {
    const Rect rect{{0.0f, -1000.0f}, {c.width, 0.0f}};
    const TextLayout l = fonts.layout("DejaVuSans", c.text, 40.0f, rect, Alignment::UpperLeft);
    EXPECT_EQ(l.line_count, c.lines) << c.text << " in " << c.width;
    EXPECT_LE(l.size.x, c.width + 0.5f) << c.text;
    for (const GlyphQuad& q : l.quads) EXPECT_LE(q.rect.max.x, c.width + 3.0f) << c.text;
  }
  // A wrap does not leave the space at the start of the next line.
  const TextLayout two = fonts.layout("DejaVuSans", "one two", 40.0f,
                                      {{0.0f, -1000.0f}, {100.0f, 0.0f}}, Alignment::UpperLeft);
  ASSERT_EQ(two.line_count, 2);
  EXPECT_EQ(two.quads[3].codepoint, U't');
  EXPECT_LT(two.quads[3].rect.min.x, 5.0f);
}

TEST_F(Fonts, AlignsTheBlockInItsRectangle) {
  const Rect rect{{100.0f, 200.0f}, {700.0f, 600.0f}};
  for (int i = 0; i < 9; ++i) {
    const auto a = static_cast<Alignment>(i);
    const TextLayout l = fonts.layout("DejaVuSans", "Hello\nWorld", 40.0f, rect, a);
    const Rect b = bounds(l);
    const vec2 frac = alignment_fraction(a);
    // Ink sits inside the line boxes, so compare the free space with a few pixels' slack.
    const float ink_x = frac.x == 0.0f   ? b.min.x - rect.min.x
                        : frac.x == 1.0f ? rect.max.x - b.max.x
                                         : (b.min.x + b.max.x) * 0.5f - rect.center().x;
    EXPECT_NEAR(ink_x, 0.0f, 4.0f) << "alignment " << i;
    const float block_top = rect.min.y + l.size.y + (rect.height() - l.size.y) * frac.y;
    EXPECT_LE(b.max.y, block_top + 0.5f) << "alignment " << i;
    EXPECT_GT(b.max.y, block_top - l.line_height * 0.5f) << "alignment " << i;
    EXPECT_GE(b.min.y, block_top - l.size.y - 0.5f) << "alignment " << i;
  }
}

TEST_F(Fonts, OneDistanceFieldPerGlyphServesEverySize) {
  const uint64_t before = fonts.atlas().version;
  const TextLayout first = at_origin("Hold", 40.0f);
  const uint64_t after_first = fonts.atlas().version;
  EXPECT_GT(after_first, before);
  EXPECT_EQ(fonts.glyph_count(), 4u);
  // The same glyphs at other sizes, small to huge, add nothing and point at the same fields.
  for (float size : {12.0f, 40.0f, 41.0f, 200.0f, 1000.0f}) {
    const TextLayout l = at_origin("Hold", size);
    ASSERT_EQ(l.quads.size(), first.quads.size()) << size;
    for (size_t i = 0; i < first.quads.size(); ++i) {
      EXPECT_EQ(l.quads[i].uv_min, first.quads[i].uv_min) << size;
      EXPECT_EQ(l.quads[i].uv_max, first.quads[i].uv_max) << size;
      // The boxes and the field's margin scale with the size.
      EXPECT_NEAR(l.quads[i].rect.height(), first.quads[i].rect.height() * size / 40.0f,
                  0.01f * size)
          << size;
      EXPECT_NEAR(l.quads[i].margin, kSdfPadding * size / kSdfBaseSize, 1e-3f) << size;
    }
  }
  EXPECT_EQ(fonts.atlas().version, after_first);
  EXPECT_EQ(fonts.glyph_count(), 4u);
  // A size bigger than any atlas is still drawn, from the same field.
  const TextLayout huge = at_origin("H", 5000.0f);
  ASSERT_EQ(huge.quads.size(), 1u);
  EXPECT_GT(huge.quads[0].rect.height(), 3000.0f);
  EXPECT_EQ(huge.quads[0].uv_min, first.quads[0].uv_min);
}

TEST_F(Fonts, FieldsHoldTheOutlineOfEveryKindOfFace) {
  // TrueType faces draw with quadratic curves, the CJK collection with cubic ones, the icon face
  // fills whole squares: each glyph's ink box is partly inside its outline, and the field falls
  // to "far outside" at the edge of its padding.
  struct Case {
    const char* font;
    std::string text;
    double min_inside;
  };
  const Case cases[] = {
      {"DejaVuSans", "Hos", 0.15},
      {"DejaVuSans", "長押しで走る", 0.12},  // round kana are all cubic curves
      {FontLibrary::kIconFace, "\uE5D5\uE8B8", 0.15},
      {FontLibrary::kDisplayFace, "O12", 0.15},
  };
  for (const Case& c : cases) {
    if (!fonts.has_face(c.font)) HOLDRUN_SKIP_OR_FAIL() << "no face " << c.font;
    const TextLayout l = fonts.layout(c.font, c.text, 60.0f, {{0.0f, -1000.0f}, {4000.0f, 0.0f}},
                                      Alignment::UpperLeft);
    ASSERT_FALSE(l.quads.empty()) << c.font;
    for (const GlyphQuad& q : l.quads) {
      SCOPED_TRACE(std::string(c.font) + " U+" +
                   std::to_string(static_cast<uint32_t>(q.codepoint)));
      EXPECT_GT(inside_share(q), c.min_inside);
      const auto with_padding = bitmap(q, kSdfPadding);
      const int w = static_cast<int>(q.uv_max.x - q.uv_min.x) + 2 * kSdfPadding;
      int ring_max = 0;
      for (size_t i = 0; i < with_padding.size(); ++i) {
        const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
        const int h = static_cast<int>(with_padding.size()) / w;
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
          ring_max = std::max(ring_max, int{with_padding[i]});
      }
      EXPECT_LT(ring_max, static_cast<int>(kSdfUnitsPerPixel * 1.5f))
          << "the field's border is about its padding away from the outline";
    }
  }
}

TEST_F(Fonts, TheAtlasGrowsUnderEarlierQuadsAndStartsOverWhenFull) {
  const TextLayout early = at_origin("Run", 30.0f);
  std::vector<std::vector<uint8_t>> early_bitmaps;
  for (const GlyphQuad& q : early.quads) early_bitmaps.push_back(bitmap(q));

  // Distinct ideographs: 400 grow the atlas to most of its largest size, 400 more do not fit.
  std::string many;
  for (char32_t c = 0x4E00; c < 0x4E00 + 800; ++c) {
    many += static_cast<char>(0xE0 | (c >> 12));
    many += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    many += static_cast<char>(0x80 | (c & 0x3F));
  }
  const uint64_t generation = fonts.atlas().generation;
  at_origin(many.substr(0, 3 * 400), 20.0f);
  EXPECT_GT(fonts.atlas().height, 512);
  EXPECT_EQ(fonts.atlas().generation, generation);
  for (size_t i = 0; i < early.quads.size(); ++i)
    EXPECT_EQ(bitmap(early.quads[i]), early_bitmaps[i]);

  const TextLayout rest = at_origin(many.substr(3 * 400), 20.0f);
  EXPECT_GT(fonts.atlas().generation, generation);
  ASSERT_EQ(rest.quads.size(), 400u);
  // Every quad of the layout that started the atlas over points at its own glyph.
  const TextLayout again = at_origin(many.substr(3 * 400), 20.0f);
  for (size_t i = 0; i < rest.quads.size(); ++i) {
    EXPECT_EQ(rest.quads[i].uv_min, again.quads[i].uv_min) << i;
    EXPECT_GT(inside_share(rest.quads[i]), 0.02) << i;
  }
}

TEST_F(Fonts, AnUnknownFontNameUsesTheDefaultFace) {
  const Rect rect{{0.0f, -100.0f}, {1000.0f, 0.0f}};
  const TextLayout unknown = fonts.layout("NoSuchFont", "Run", 30.0f, rect, Alignment::UpperLeft);
  const TextLayout known = fonts.layout("DejaVuSans", "Run", 30.0f, rect, Alignment::UpperLeft);
  ASSERT_EQ(unknown.quads.size(), known.quads.size());
  for (size_t i = 0; i < known.quads.size(); ++i)
    EXPECT_EQ(unknown.quads[i].rect, known.quads[i].rect);
  const TextLayout bold = fonts.layout("DejaVuSans-Bold", "Run", 30.0f, rect, Alignment::UpperLeft);
  EXPECT_GT(bold.size.x, known.size.x);
}

TEST_F(Fonts, TheDisplayFaceIsItsOwnFaceReadOnDemand) {
  if (!fonts.has_face(FontLibrary::kDisplayFace)) HOLDRUN_SKIP_OR_FAIL() << "no display face";
  const Rect rect{{0.0f, -100.0f}, {1000.0f, 0.0f}};
  fonts.layout("DejaVuSans", "12", 40.0f, rect, Alignment::UpperLeft);
  const size_t before = fonts.files_read().size();
  const TextLayout display =
      fonts.layout(FontLibrary::kDisplayFace, "12", 40.0f, rect, Alignment::UpperLeft);
  ASSERT_EQ(fonts.files_read().size(), before + 1);
  EXPECT_NE(fonts.files_read().back().find("Comfortaa-Bold"), std::string::npos);
  const TextLayout plain = fonts.layout("DejaVuSans", "12", 40.0f, rect, Alignment::UpperLeft);
  ASSERT_EQ(display.quads.size(), 2u);
  EXPECT_NE(bitmap(display.quads[1]), bitmap(plain.quads[1])) << "its own shapes";
  // Texts in it that need CJK still fall back per glyph.
  EXPECT_EQ(fonts.layout(FontLibrary::kDisplayFace, "レベル 3", 40.0f, rect, Alignment::UpperLeft)
                .quads.size(),
            4u);
}

}  // namespace
}  // namespace eng::test
