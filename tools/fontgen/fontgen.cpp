// kaax_fontgen: writes the VGA's two fonts as C++ (pc::fonts::Font8x8 and Font8x16, see
// src/platform/pc/fonts.h) from console-data's PSF fonts, in code page 437 order.
//
//   kaax_fontgen <8x16.psf> <8x8.psf> <8x8-fixups.psf> <out.cpp>
//
// The 8x16 font must carry a Unicode table: each code page 437 code takes the glyph that the
// table gives its character, so the font's own order does not matter. The 8x8 font (code page
// 865, the VGA ROM's look) has no table; it is taken position by position, and the three codes
// where 865 differs from 437 take their glyphs from the fix-up font (code page 850).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc/cp437.h"

namespace {

constexpr uint8_t Psf1Magic[2] = {0x36, 0x04};
constexpr uint8_t Psf1Mode512 = 0x01;     // 512 glyphs instead of 256
constexpr uint8_t Psf1ModeHasTab = 0x02;  // a Unicode table follows the glyphs
constexpr uint8_t Psf1ModeHasSeq = 0x04;
constexpr uint16_t Psf1Separator = 0xFFFF;  // ends one glyph's entry in the table
constexpr uint16_t Psf1StartSeq = 0xFFFE;   // combining sequences follow until the separator
constexpr size_t Psf1HeaderSize = 4;
constexpr size_t CodeCount = 256;

// Code page 437 code -> position in the code page 850 fix-up font, for the three codes where
// code page 865 shows another character: cent, yen and the right guillemet.
struct FixUp {
  uint8_t code;
  uint8_t cp850_position;
};
constexpr FixUp Cp865FixUps[] = {{0x9B, 0xBD}, {0x9D, 0xBE}, {0xAF, 0xAF}};

struct PsfFont {
  std::string path;
  size_t height = 0;
  std::vector<std::vector<uint8_t>> glyphs;
  std::map<char32_t, size_t> glyph_of;  // from the Unicode table, when the font has one
};

// Upper-case hex of `value`, at least `digits` wide.
std::string Hex(unsigned value, int digits) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), Digits[value & 0xF]);
    value >>= 4;
  } while (value != 0 || static_cast<int>(out.size()) < digits);
  return out;
}

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw std::runtime_error(path + ": " + what);
}

PsfFont ReadPsf1(const std::string& path, size_t height) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path, "cannot be opened");
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (data.size() < Psf1HeaderSize || data[0] != Psf1Magic[0] || data[1] != Psf1Magic[1]) {
    Fail(path, "not a PSF1 font (decompressed .psf expected)");
  }
  const uint8_t mode = data[2];
  PsfFont font{path, data[3], {}, {}};
  if (font.height != height)
    Fail(path,
         "glyphs are " + std::to_string(font.height) + " rows high, not " + std::to_string(height));
  const size_t count = (mode & Psf1Mode512) ? 512 : 256;
  if (data.size() < Psf1HeaderSize + count * height) Fail(path, "truncated glyph data");
  for (size_t g = 0; g < count; ++g) {
    const auto begin = data.begin() + static_cast<std::ptrdiff_t>(Psf1HeaderSize + g * height);
    font.glyphs.emplace_back(begin, begin + static_cast<std::ptrdiff_t>(height));
  }
  if (!(mode & (Psf1ModeHasTab | Psf1ModeHasSeq))) return font;

  size_t pos = Psf1HeaderSize + count * height;
  size_t glyph = 0;
  bool in_sequence = false;
  while (glyph < count) {
    if (pos + 2 > data.size()) Fail(path, "truncated Unicode table");
    const uint16_t value = static_cast<uint16_t>(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    if (value == Psf1Separator) {
      ++glyph;
      in_sequence = false;
    } else if (value == Psf1StartSeq) {
      in_sequence = true;
    } else if (!in_sequence) {
      font.glyph_of.emplace(value, glyph);  // the first glyph listed for a character wins
    }
  }
  return font;
}

std::vector<std::vector<uint8_t>> InCp437Order8x16(const PsfFont& font) {
  if (font.glyph_of.empty()) Fail(font.path, "has no Unicode table to check the glyph order by");
  std::vector<std::vector<uint8_t>> out;
  for (size_t code = 0; code < CodeCount; ++code) {
    const char32_t character = pc::Cp437ToUnicode(static_cast<uint8_t>(code));
    if (character == 0) {  // NUL shows nothing
      out.emplace_back(font.height, 0);
      continue;
    }
    const auto it = font.glyph_of.find(character);
    if (it == font.glyph_of.end()) {
      Fail(font.path, "no glyph for code page 437 code " + Hex(static_cast<unsigned>(code), 2) +
                          "h (U+" + Hex(static_cast<unsigned>(character), 4) + ")");
    }
    out.push_back(font.glyphs[it->second]);
  }
  return out;
}

std::vector<std::vector<uint8_t>> InCp437Order8x8(const PsfFont& cp865, const PsfFont& cp850) {
  std::vector<std::vector<uint8_t>> out(cp865.glyphs.begin(), cp865.glyphs.begin() + CodeCount);
  for (const FixUp& fix : Cp865FixUps) out[fix.code] = cp850.glyphs[fix.cp850_position];
  return out;
}

void WriteFont(std::ostream& out, const char* name, const char* glyph_type,
               const std::vector<std::vector<uint8_t>>& glyphs) {
  out << "const std::array<" << glyph_type << ", GlyphCount> " << name << " = {{\n";
  for (size_t code = 0; code < glyphs.size(); ++code) {
    out << "    {{";
    for (size_t row = 0; row < glyphs[code].size(); ++row) {
      out << (row ? ", " : "") << "0x" << Hex(glyphs[code][row], 2);
    }
    out << "}},   // " << Hex(static_cast<unsigned>(code), 2) << "h\n";
  }
  out << "}};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <8x16.psf> <8x8.psf> <8x8-fixups.psf> <out.cpp>\n", argv[0]);
    return 2;
  }
  try {
    const PsfFont font16 = ReadPsf1(argv[1], 16);
    const PsfFont font8 = ReadPsf1(argv[2], 8);
    const PsfFont fixups = ReadPsf1(argv[3], 8);

    std::ostringstream text;
    text << "// Generated by kaax_fontgen from console-data's PSF fonts (GPL-2); do not edit.\n"
            "#include \"platform/pc/fonts.h\"\n\nnamespace pc::fonts {\n\n";
    WriteFont(text, "Font8x8", "Glyph8x8", InCp437Order8x8(font8, fixups));
    text << "\n";
    WriteFont(text, "Font8x16", "Glyph8x16", InCp437Order8x16(font16));
    text << "\n}  // namespace pc::fonts\n";

    std::ofstream out(argv[4], std::ios::binary);
    if (!out || !(out << text.str())) Fail(argv[4], "cannot be written");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kaax_fontgen: %s\n", error.what());
    return 1;
  }
  return 0;
}
