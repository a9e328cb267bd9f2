// The ImGui context, its input, fonts and triangles (see dev_ui.h).
#include "engine/devui/dev_ui.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace eng {

namespace {

// Runs ImGui panels ahead of the world's updates and turns their output into plain vertex, index
// and command lists. install() hooks frame() into a world; while wanted() says yes, frame()
// rebuilds the fonts if needed, passes on the input, runs the panels and has convert_draw_data()
// copy the result into draw_. set_font() only marks the fonts dirty, so the atlas is rebuilt in
// the next frame that runs. Context owns the ImGui context and the font data that its atlas points
// into.
constexpr const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
// The one picture the panel draws with: its font atlas.
constexpr uint64_t kAtlasTexture = 1;
// ImGui's own sizes are made for a 13-pixel font.
constexpr float kImGuiBasePixels = 13.0f;

// A named type, so installing twice into one world adds one hook.
struct DevUiHook {
  // Neither pointer is owned, so both objects must be alive whenever the hook runs.
  DevUi* ui;
  World* world;
  void operator()() const { ui->frame(*world); }
};

std::vector<char> read_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives the same empty result as an empty one; build_fonts tests
  // for that and tries again at its next run.
  if (!in) return {};
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The code point at *at in UTF-8 text, moving *at past it; 0 for a byte that starts none.
unsigned next_code_point(const std::string& s, size_t* at) {
  // Plain char may be signed; without the cast, bytes from 0x80 up would turn negative and fail
  // the tests on their high bits.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(*at);
  const int length = b < 0x80           ? 1
                     : (b >> 5) == 0x6  ? 2
                     : (b >> 4) == 0xE  ? 3
                     : (b >> 3) == 0x1E ? 4
                                        : 0;
  // A stray byte or a sequence cut off by the end of the text moves on by one byte, so a caller's
  // loop always ends.
  if (length == 0 || *at + static_cast<size_t>(length) > s.size()) {
    ++*at;
    return 0;
  }
  // The lead byte keeps its low bits and each later byte adds six. For E2 86 90 the length is 3,
  // the mask is 0x0F and the lead gives 2; adding 0x06 makes 0x86, and adding 0x10 makes 0x2190,
  // the left arrow.
  unsigned cp = length == 1 ? b : b & (0x7Fu >> length);
  for (int i = 1; i < length; ++i) cp = (cp << 6) | (byte(*at + static_cast<size_t>(i)) & 0x3Fu);
  *at += static_cast<size_t>(length);
  return cp;
}

bool is_cjk(unsigned c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

// Navy windows and coral accents, as the game's own panels; see through enough to keep the race
// in view behind.
void apply_look(ImGuiStyle& s) {
  // Fills in every colour first, so those not set below keep the dark theme's values.
  ImGui::StyleColorsDark(&s);
  // The sizes here suit a font of kImGuiBasePixels; build_fonts scales them to the real font
  // afterwards.
  s.WindowRounding = 10.0f;
  s.FrameRounding = 6.0f;
  s.GrabRounding = 6.0f;
  s.ScrollbarRounding = 6.0f;
  s.ChildRounding = 6.0f;
  s.PopupRounding = 6.0f;
  s.WindowBorderSize = 1.0f;
  s.FramePadding = ImVec2(8.0f, 6.0f);
  s.ItemSpacing = ImVec2(8.0f, 7.0f);
  s.ItemInnerSpacing = ImVec2(6.0f, 5.0f);
  s.ScrollbarSize = 22.0f;
  s.GrabMinSize = 18.0f;
  s.TouchExtraPadding = ImVec2(2.0f, 2.0f);
  const ImVec4 navy(0.11f, 0.13f, 0.29f, 0.8f);
  const ImVec4 coral(0.94f, 0.35f, 0.27f, 1.0f);
  const ImVec4 blue(0.25f, 0.38f, 0.75f, 1.0f);
  ImVec4* c = s.Colors;
  c[ImGuiCol_WindowBg] = navy;
  c[ImGuiCol_PopupBg] = ImVec4(0.09f, 0.11f, 0.24f, 0.97f);
  c[ImGuiCol_Border] = ImVec4(1.0f, 1.0f, 1.0f, 0.18f);
  c[ImGuiCol_TitleBg] = coral;
  c[ImGuiCol_TitleBgActive] = coral;
  c[ImGuiCol_FrameBg] = ImVec4(0.20f, 0.24f, 0.46f, 0.9f);
  c[ImGuiCol_FrameBgHovered] = ImVec4(0.26f, 0.31f, 0.56f, 0.9f);
  c[ImGuiCol_FrameBgActive] = ImVec4(0.30f, 0.36f, 0.64f, 0.95f);
  c[ImGuiCol_Button] = blue;
  c[ImGuiCol_ButtonHovered] = ImVec4(0.31f, 0.45f, 0.84f, 1.0f);
  c[ImGuiCol_ButtonActive] = ImVec4(0.20f, 0.30f, 0.62f, 1.0f);
  c[ImGuiCol_Header] = ImVec4(0.94f, 0.35f, 0.27f, 0.85f);
  c[ImGuiCol_HeaderHovered] = ImVec4(0.97f, 0.45f, 0.36f, 0.9f);
  c[ImGuiCol_HeaderActive] = coral;
  c[ImGuiCol_CheckMark] = ImVec4(0.16f, 0.73f, 0.50f, 1.0f);
  c[ImGuiCol_SliderGrab] = coral;
  c[ImGuiCol_SliderGrabActive] = ImVec4(1.0f, 0.55f, 0.45f, 1.0f);
  c[ImGuiCol_Separator] = ImVec4(1.0f, 1.0f, 1.0f, 0.22f);
  c[ImGuiCol_ScrollbarBg] = ImVec4(0.0f, 0.0f, 0.0f, 0.15f);
  c[ImGuiCol_ScrollbarGrab] = ImVec4(0.45f, 0.50f, 0.75f, 0.9f);
  c[ImGuiCol_PlotHistogram] = coral;
}

}  // namespace

struct DevUi::Context {
  ImGuiContext* imgui = nullptr;
  // The atlas reads these bytes in place, so they must stay unchanged for as long as it holds
  // fonts made from them.
  std::vector<char> latin_bytes, cjk_bytes;
  // ImGui keeps a pointer to the ranges and not a copy, so they must outlive the building of the
  // atlas.
  ImVector<ImWchar> latin_ranges, cjk_ranges;
  // Shared with the images in draw_; a rebuild makes a new buffer instead of writing over one that
  // is still in use.
  std::shared_ptr<std::vector<uint8_t>> atlas_pixels;
  int atlas_width = 0, atlas_height = 0;
  bool fonts_missing_reported = false;

  Context() {
    IMGUI_CHECKVERSION();
    imgui = ImGui::CreateContext();
    // CreateContext makes the new context current only when there is none yet, so with a second
    // DevUi the settings below would otherwise go to the first one's context.
    ImGui::SetCurrentContext(imgui);
    ImGuiIO& io = ImGui::GetIO();
    // Nothing is written next to the game: no window positions file, no log.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    io.BackendPlatformName = "holdrun";
    io.BackendRendererName = "holdrun-gles3";
    // KeyMap holds indices into KeysDown, which frame() fills by the engine's own key numbers.
    io.KeyMap[ImGuiKey_Tab] = static_cast<int>(Key::Tab);
    io.KeyMap[ImGuiKey_LeftArrow] = static_cast<int>(Key::Left);
    io.KeyMap[ImGuiKey_RightArrow] = static_cast<int>(Key::Right);
    io.KeyMap[ImGuiKey_UpArrow] = static_cast<int>(Key::Up);
    io.KeyMap[ImGuiKey_DownArrow] = static_cast<int>(Key::Down);
    io.KeyMap[ImGuiKey_Home] = static_cast<int>(Key::Home);
    io.KeyMap[ImGuiKey_End] = static_cast<int>(Key::End);
    io.KeyMap[ImGuiKey_Delete] = static_cast<int>(Key::Delete);
    io.KeyMap[ImGuiKey_Backspace] = static_cast<int>(Key::Backspace);
    io.KeyMap[ImGuiKey_Space] = static_cast<int>(Key::Space);
    io.KeyMap[ImGuiKey_Enter] = static_cast<int>(Key::Enter);
    io.KeyMap[ImGuiKey_Escape] = static_cast<int>(Key::Escape);
  }
  ~Context() { ImGui::DestroyContext(imgui); }
};

DevUi::DevUi() : ctx_(std::make_unique<Context>()) {}

// Defined here because destroying ctx_ needs the complete Context type.
DevUi::~DevUi() = default;

void DevUi::install(World& world) {
  auto& hooks = world.hooks().before_updates;
  for (const auto& h : hooks)
    if (const auto* t = h.target<DevUiHook>(); t && t->ui == this && t->world == &world) return;
  // Put at the front so that the panel sees the input, and can capture it, before the hooks
  // already installed.
  hooks.insert(hooks.begin(), DevUiHook{this, &world});
}

void DevUi::set_font(const DevUiFont& font) {
  DevUiFont f = font;
  // Rounded and clamped before the comparison, so asking for 16.2 pixels when 16 is in use
  // rebuilds nothing if the rest is equal. A request for 3 becomes 8.
  f.pixels = std::clamp(std::round(f.pixels), 8.0f, 200.0f);
  if (f == font_) return;
  font_ = f;
  font_dirty_ = true;
}

void DevUi::build_fonts() {
  Context& c = *ctx_;
  ImGuiIO& io = ImGui::GetIO();
  // Drops the fonts of the previous build, which would otherwise stay in the atlas beside the new
  // ones. The context must already be current, which frame() sees to.
  io.Fonts->Clear();
  if (c.latin_bytes.empty()) c.latin_bytes = read_bytes(kLatinFont);

  ImFontGlyphRangesBuilder latin;
  latin.AddRanges(io.Fonts->GetGlyphRangesDefault());
  // Arrows, bullets and the like the panels use, and every non-CJK character of their texts.
  latin.AddText("\u2026\u2190\u2191\u2192\u2193\u2195\u25B2\u25B6\u25BC\u25C0\u2022\u2715\u21F2");
  ImFontGlyphRangesBuilder cjk;
  bool any_cjk = false;
  for (size_t at = 0; at < font_.text.size();) {
    const unsigned cp = next_code_point(font_.text, &at);
    // Skips broken bytes and code points above 0xFFFF, which a 16-bit ImWchar cannot hold.
    if (cp == 0 || cp > 0xFFFF) continue;
    if (is_cjk(cp)) {
      cjk.AddChar(static_cast<ImWchar>(cp));
      any_cjk = true;
    } else {
      latin.AddChar(static_cast<ImWchar>(cp));
    }
  }
  // BuildRanges appends to its output, so what the last build left must go first.
  c.latin_ranges.clear();
  c.cjk_ranges.clear();
  latin.BuildRanges(&c.latin_ranges);

  ImFontConfig config;
  // The bytes belong to the Context's vectors; the atlas would otherwise try to free them itself.
  config.FontDataOwnedByAtlas = false;
  config.OversampleH = 2;
  config.OversampleV = 1;
  if (!c.latin_bytes.empty()) {
    io.Fonts->AddFontFromMemoryTTF(c.latin_bytes.data(), static_cast<int>(c.latin_bytes.size()),
                                   font_.pixels, &config, c.latin_ranges.Data);
  } else {
    if (!c.fonts_missing_reported)
      log_warning(std::string("developer panel: ") + kLatinFont +
                  ": cannot read the font; the panel uses ImGui's own small font");
    c.fonts_missing_reported = true;
    ImFontConfig fallback;
    fallback.SizePixels = font_.pixels;
    io.Fonts->AddFontDefault(&fallback);
  }
  // Merging adds glyphs to the font added just before, so the Latin font must come first. The CJK
  // file is read only once some text needs it.
  if (any_cjk && !c.latin_bytes.empty()) {
    if (c.cjk_bytes.empty()) c.cjk_bytes = read_bytes(kCjkFont);
    if (!c.cjk_bytes.empty()) {
      cjk.BuildRanges(&c.cjk_ranges);
      ImFontConfig merge;
      merge.FontDataOwnedByAtlas = false;
      merge.MergeMode = true;
      // The file is a collection of several faces, and this index picks one.
      merge.FontNo = font_.cjk_face;
      merge.OversampleH = 1;
      merge.OversampleV = 1;
      // The CJK face draws small at the Latin face's size; a little larger, the two read as one.
      io.Fonts->AddFontFromMemoryTTF(c.cjk_bytes.data(), static_cast<int>(c.cjk_bytes.size()),
                                     std::round(font_.pixels * 1.15f), &merge, c.cjk_ranges.Data);
    }
  }
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Rasterises the atlas. The pixels returned belong to ImGui, hence the copy, at four bytes each:
  // 512 by 256 takes 524288 bytes.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  c.atlas_pixels =
      std::make_shared<std::vector<uint8_t>>(pixels, pixels + static_cast<size_t>(w) * h * 4);
  c.atlas_width = w;
  c.atlas_height = h;
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(kAtlasTexture)));
  // A new number tells whoever holds the picture under the same texture id that its pixels have
  // changed.
  ++atlas_revision_;
  font_dirty_ = false;

  if (styled_pixels_ != font_.pixels) {
    // ScaleAllSizes multiplies the sizes in place, so scaling starts from a fresh style each time;
    // scaling the current one again would add up. At 26 pixels the factor is 2 and the frame
    // padding of 8 by 6 becomes 16 by 12.
    ImGuiStyle style;
    apply_look(style);
    style.ScaleAllSizes(font_.pixels / kImGuiBasePixels);
    ImGui::GetStyle() = style;
    styled_pixels_ = font_.pixels;
  }
}

void DevUi::frame(World& world) {
  const bool run = wanted && wanted();
  if (!run) {
    // Without this the last picture of the panel would stay in draw_ after it is switched off.
    draw_.clear();
    wants_pointer_ = false;
    release_next_frame_ = false;
    return;
  }
  ImGui::SetCurrentContext(ctx_->imgui);
  if (font_dirty_) build_fonts();
  ImGuiIO& io = ImGui::GetIO();
  Input& input = world.input();
  const float w = static_cast<float>(std::max(1, input.screen_width()));
  const float h = static_cast<float>(std::max(1, input.screen_height()));
  io.DisplaySize = ImVec2(w, h);
  // ImGui needs a time step above zero. Unscaled time keeps the panel moving when the game's time
  // is slowed or stopped.
  io.DeltaTime = std::max(world.time().unscaled_delta_time(), 1e-4f);

  // The pointer, in ImGui's screen with the origin at the top left.
  const vec2 p = input.pointer_position();
  // The engine's y runs upwards: on a screen 720 high, a pointer at y 700 is 20 from the top.
  io.MousePos = ImVec2(p.x, h - p.y);
  // Pressed and let go within one frame: the button is no longer held, so looking at the held
  // state alone would miss the tap.
  const bool tapped = input.raw_pointer_pressed() && !input.raw_pointer_held();
  // A tap is shown to ImGui as down in one frame and up in the next, since it needs to see both
  // states to make a click.
  if (release_next_frame_) {
    io.MouseDown[0] = false;
    release_next_frame_ = false;
  } else {
    io.MouseDown[0] = input.raw_pointer_held() || tapped;
    release_next_frame_ = tapped;
  }
  for (int k = 0; k < static_cast<int>(Key::Count); ++k)
    io.KeysDown[k] = input.raw_key_held(static_cast<Key>(k));
  if (!input.text().empty()) io.AddInputCharactersUTF8(input.text().c_str());

  // Works out the WantCapture flags from the input set above, so all input must be in place before
  // it and the flags are read after it. Panels may only draw between here and Render().
  ImGui::NewFrame();
  // A press that lands on a panel window is the panel's until it is let go.
  wants_pointer_ = io.WantCaptureMouse;
  if (input.raw_pointer_pressed() && io.WantCaptureMouse) input.capture_pointer();
  if (io.WantTextInput) input.capture_keys();
  for (const auto& panel : panels_) panel();
  ImGui::Render();
  // ImGui's draw data is good only until the next NewFrame, so it is copied out now.
  convert_draw_data();
}

void DevUi::convert_draw_data() {
  draw_.clear();
  const ImDrawData* d = ImGui::GetDrawData();
  if (!d) return;
  draw_.display_size = vec2(d->DisplaySize.x, d->DisplaySize.y);
  for (int l = 0; l < d->CmdListsCount; ++l) {
    const ImDrawList* list = d->CmdLists[l];
    // All lists share one vertex array, so indices move up by the vertices already there: after a
    // first list of 100 vertices, index 5 of the second becomes 105.
    const auto base = static_cast<uint32_t>(draw_.vertices.size());
    const auto index_base = static_cast<uint32_t>(draw_.indices.size());
    const size_t first_vertex = draw_.vertices.size();
    draw_.vertices.reserve(first_vertex + static_cast<size_t>(list->VtxBuffer.Size));
    for (const ImDrawVert& v : list->VtxBuffer)
      draw_.vertices.push_back({vec2(v.pos.x, v.pos.y), vec2(v.uv.x, v.uv.y), v.col});
    draw_.indices.reserve(draw_.indices.size() + static_cast<size_t>(list->IdxBuffer.Size));
    for (const ImDrawIdx i : list->IdxBuffer) draw_.indices.push_back(base + i);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      // Callback commands are dropped, so a panel cannot rely on ImGui draw callbacks.
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      OverlayCommand c;
      // The clip rectangle holds left, top, right and bottom edges, not a width and height.
      c.clip = vec4(cmd.ClipRect.x - d->DisplayPos.x, cmd.ClipRect.y - d->DisplayPos.y,
                    cmd.ClipRect.z - d->DisplayPos.x, cmd.ClipRect.w - d->DisplayPos.y);
      c.texture = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(cmd.TextureId));
      // Offsets count from the start of their own list: with 300 indices already stored, an offset
      // of 60 becomes 360.
      c.first_index = index_base + cmd.IdxOffset;
      c.index_count = cmd.ElemCount;
      draw_.commands.push_back(c);
    }
  }
  draw_.images.clear();
  // The atlas goes along with every converted frame, but only the pointer to its pixels is shared,
  // so this is cheap.
  if (ctx_->atlas_pixels)
    draw_.images.push_back({kAtlasTexture, ctx_->atlas_width, ctx_->atlas_height, atlas_revision_,
                            ctx_->atlas_pixels});
}

}  // namespace eng
