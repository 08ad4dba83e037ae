// Text rasterisation on FreeType with the Liberation Sans face embedded at build time.
//
// One FreeType library and one face serve the whole process; a mutex guards them because the
// face's size is state. The em size is derived from the cell height through the font's OS/2
// usWinAscent + usWinDescent, as the window system sizes a font by its cell; ascent and line gap
// come from the same tables so a layout does not drift by FreeType's rounding of size metrics.
#include "platform/text/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>

extern const unsigned char kSansFontData[];
extern const std::size_t kSansFontDataSize;

namespace platform {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

struct FontFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int winAscent = 0;   // font units
  int winDescent = 0;  // font units
  int lineGap = 0;     // font units, from the hhea table
  std::string error;   // why the face is not there, when it is not
};

std::mutex fontMutex;

// Loads the face on first use. Call with fontMutex held.
FontFace& sansFace() {
  static FontFace font = [] {
    FontFace loaded;
    if (FT_Init_FreeType(&loaded.library) != 0) {
      loaded.error = "FreeType could not be initialised";
      return loaded;
    }
    if (FT_New_Memory_Face(loaded.library, kSansFontData,
                           static_cast<FT_Long>(kSansFontDataSize), 0, &loaded.face) != 0) {
      loaded.error = "the embedded font could not be read";
      loaded.face = nullptr;
      return loaded;
    }
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(loaded.face, FT_SFNT_OS2));
    const auto* hhea =
        static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(loaded.face, FT_SFNT_HHEA));
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
      loaded.winAscent = os2->usWinAscent;
      loaded.winDescent = os2->usWinDescent;
    } else {
      loaded.winAscent = loaded.face->ascender;
      loaded.winDescent = -loaded.face->descender;
    }
    loaded.lineGap = hhea != nullptr ? hhea->Line_Gap : 0;
    return loaded;
  }();
  return font;
}

int scaleUnits(int units, int cellHeight, const FontFace& font) {
  return static_cast<int>(std::lround(static_cast<double>(units) * cellHeight /
                                      (font.winAscent + font.winDescent)));
}

FontMetrics metricsOf(const FontFace& font, int cellHeight) {
  FontMetrics metrics;
  if (font.face == nullptr || cellHeight <= 0) return metrics;
  metrics.cellHeight = cellHeight;
  metrics.ascent = scaleUnits(font.winAscent, cellHeight, font);
  metrics.descent = cellHeight - metrics.ascent;
  metrics.lineGap = scaleUnits(font.lineGap, cellHeight, font);
  return metrics;
}

bool setCellHeight(FontFace& font, int cellHeight) {
  // Em size in 26.6 pixels; at 72 dpi points and pixels coincide.
  const double emPixels = static_cast<double>(cellHeight) * font.face->units_per_EM /
                          (font.winAscent + font.winDescent);
  return FT_Set_Char_Size(font.face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64.0)),
                          72, 72) == 0;
}

// Decodes one UTF-8 sequence starting at *text and moves past it; malformed input gives U+FFFD.
char32_t nextCodePoint(const unsigned char*& text) {
  const unsigned char lead = *text++;
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    code = lead & 0x07;
  } else {
    return kReplacementCharacter;
  }
  for (int i = 0; i < extra; ++i) {
    if ((*text & 0xC0) != 0x80) return kReplacementCharacter;  // stops at the terminator too
    code = (code << 6) | (*text++ & 0x3F);
  }
  return code;
}

std::vector<char32_t> decodeUtf8(const char* utf8) {
  std::vector<char32_t> codes;
  if (utf8 == nullptr) return codes;
  const auto* text = reinterpret_cast<const unsigned char*>(utf8);
  while (*text != 0) codes.push_back(nextCodePoint(text));
  return codes;
}

struct PlacedGlyph {
  int left = 0;  // pixel column of the bitmap's left edge
  int top = 0;   // pixel row of the bitmap's top edge
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> pixels;  // width * rows coverage
};

// Copies FreeType's glyph bitmap (gray or one-bit) into plain coverage bytes.
std::vector<std::uint8_t> coverageOf(const FT_Bitmap& bitmap) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bitmap.width) * bitmap.rows);
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      std::uint8_t value = 0;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        value = (source[column >> 3] & (0x80 >> (column & 7))) != 0 ? 255 : 0;
      } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        value = static_cast<std::uint8_t>(source[column] * 255 / std::max(1, bitmap.num_grays - 1));
      }
      pixels[static_cast<std::size_t>(row) * bitmap.width + column] = value;
    }
  }
  return pixels;
}

}  // namespace

FontMetrics fontMetrics(int cellHeight) {
  std::lock_guard<std::mutex> lock(fontMutex);
  return metricsOf(sansFace(), cellHeight);
}

int textAdvance(const char* utf8, int cellHeight) {
  std::lock_guard<std::mutex> lock(fontMutex);
  FontFace& font = sansFace();
  if (font.face == nullptr || cellHeight <= 0 || !setCellHeight(font, cellHeight)) return 0;
  FT_Pos pen = 0;  // 26.6 pixels
  for (char32_t code : decodeUtf8(utf8)) {
    if (FT_Load_Char(font.face, code, FT_LOAD_DEFAULT) == 0) pen += font.face->glyph->advance.x;
  }
  return static_cast<int>((pen + 32) >> 6);
}

TextBitmap renderTextLine(const char* utf8, int cellHeight, std::string* error) {
  std::lock_guard<std::mutex> lock(fontMutex);
  TextBitmap result;
  FontFace& font = sansFace();
  if (font.face == nullptr) {
    if (error != nullptr) *error = font.error;
    return result;
  }
  if (cellHeight <= 0) return result;
  if (!setCellHeight(font, cellHeight)) {
    if (error != nullptr) *error = "the embedded font cannot be sized to " +
                                   std::to_string(cellHeight) + " pixels";
    return result;
  }
  const std::vector<char32_t> codes = decodeUtf8(utf8);
  if (codes.empty()) return result;

  const FontMetrics metrics = metricsOf(font, cellHeight);
  std::vector<PlacedGlyph> glyphs;
  glyphs.reserve(codes.size());
  FT_Pos pen = 0;  // 26.6 pixels
  int inkRight = 0;
  for (char32_t code : codes) {
    if (FT_Load_Char(font.face, code, FT_LOAD_RENDER) != 0) continue;  // no such glyph: skip
    const FT_GlyphSlot slot = font.face->glyph;
    PlacedGlyph glyph;
    glyph.left = static_cast<int>((pen + 32) >> 6) + slot->bitmap_left;
    glyph.top = metrics.ascent - slot->bitmap_top;
    glyph.width = static_cast<int>(slot->bitmap.width);
    glyph.rows = static_cast<int>(slot->bitmap.rows);
    glyph.pixels = coverageOf(slot->bitmap);
    if (glyph.width > 0) inkRight = std::max(inkRight, glyph.left + glyph.width);
    glyphs.push_back(std::move(glyph));
    pen += slot->advance.x;
  }

  result.advance = static_cast<int>((pen + 32) >> 6);
  result.width = std::max(result.advance, inkRight);
  result.height = cellHeight;
  result.ascent = metrics.ascent;
  result.coverage.assign(static_cast<std::size_t>(result.width) * result.height, 0);
  for (const PlacedGlyph& glyph : glyphs) {
    for (int row = 0; row < glyph.rows; ++row) {
      const int y = glyph.top + row;
      if (y < 0 || y >= result.height) continue;  // ink beyond the cell is clipped
      for (int column = 0; column < glyph.width; ++column) {
        const int x = glyph.left + column;
        if (x < 0 || x >= result.width) continue;
        std::uint8_t& target = result.coverage[static_cast<std::size_t>(y) * result.width + x];
        target = std::max(target, glyph.pixels[static_cast<std::size_t>(row) * glyph.width + column]);
      }
    }
  }
  return result;
}

}  // namespace platform
