/*
 * Paints the picture in layers on an in-memory canvas, and later layers overwrite earlier ones:
 * the speckled background, up to four characters, then three lines. GlyphFor turns each character
 * into rows of dots, which are enlarged, moved and slanted as they are put on the canvas. All
 * randomness comes from one generator made per call, so the same code looks different each time
 * and calls share no changing state. The finished pixels are handed to MakeBmp through a callback.
 */
#include "server/world/verify_picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "server/world/bitmap.h"

namespace floravin::server {
namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kScale = 3;  // each font dot is a 3 × 3 block
// Four characters span 4 × 28 - 13 = 99 of the 130 pixels, which leaves room at both sides for the
// random shifts.
constexpr int kMaxCharacters = 4;

using Glyph = std::array<const char*, kGlyphHeight>;

struct FontEntry {
  char character;
  Glyph rows;
};

// 5 × 7 dots per character; '#' is ink.
constexpr FontEntry kFont[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
};

// A hollow box for characters outside the font. Its address also serves as the mark of a failed
// lookup, so GlyphFor must return this very object and not a copy.
constexpr Glyph kUnknownGlyph = {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"};

// Changes only a to z and leaves other characters as they are, whatever the locale.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Returns a reference into constant tables, so it stays valid for the whole run. Lower-case
// letters find the upper-case glyph, and a character without an entry gets the box.
const Glyph& GlyphFor(char c) {
  for (const auto& entry : kFont) {
    if (entry.character == Upper(c)) return entry.rows;
  }
  return kUnknownGlyph;
}

// Pixels are stored row by row from the top: the pixel at (x, y) has index y × 130 + x.
class Canvas {
 public:
  Canvas() : pixels_(kVerifyPictureWidth * kVerifyPictureHeight) {}
  void Put(int x, int y, Rgb colour) {
    // Points outside the picture are dropped, so drawing code may run over an edge without writing
    // outside the vector.
    if (x < 0 || y < 0 || x >= kVerifyPictureWidth || y >= kVerifyPictureHeight) return;
    pixels_[y * kVerifyPictureWidth + x] = colour;
  }
  // Has no range check, unlike Put: x and y must lie within the picture.
  Rgb At(int x, int y) const { return pixels_[y * kVerifyPictureWidth + x]; }

 private:
  std::vector<Rgb> pixels_;
};

}  // namespace

// Compares addresses, not dots, so it depends on GlyphFor returning a reference. Lower-case
// letters count as present.
bool VerifyFontHas(char c) { return &GlyphFor(c) != &kUnknownGlyph; }

std::string VerifyPicture(std::string_view code) {
  std::mt19937 random(std::random_device{}());
  // Both ends are included: between(-3, 3) can give seven values.
  const auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };

  Canvas canvas;
  // Pale background with speckles.
  for (int y = 0; y < kVerifyPictureHeight; ++y) {
    for (int x = 0; x < kVerifyPictureWidth; ++x) {
      // At least 226, so taking off 12 for blue leaves 214 and no channel wraps around in its
      // byte.
      const int shade = between(226, 250);
      // About one pixel in ten becomes a speckle in a random middle tone; the others get the pale
      // shade, slightly yellowish because blue is lowered most.
      canvas.Put(x, y,
                 between(0, 9) == 0
                     ? Rgb{static_cast<std::uint8_t>(between(150, 210)),
                           static_cast<std::uint8_t>(between(150, 210)),
                           static_cast<std::uint8_t>(between(150, 210))}
                     : Rgb{static_cast<std::uint8_t>(shade), static_cast<std::uint8_t>(shade - 4),
                           static_cast<std::uint8_t>(shade - 12)});
    }
  }

  // The characters: each dot a 3 × 3 block, the glyph shifted and slanted a little.
  const int count = std::min<int>(static_cast<int>(code.size()), kMaxCharacters);
  constexpr int kCell = kGlyphWidth * kScale + 13;  // 28 pixels per character
  // The gap after the last character is not counted, so the text is centred by its ink. For four
  // characters this is (130 - 112 + 13) / 2 = 15, and the unshifted text covers columns 15 to 113.
  // An empty code has a count of 0 and gives a picture without characters.
  const int left = (kVerifyPictureWidth - count * kCell + 13) / 2;
  for (int i = 0; i < count; ++i) {
    const Glyph& glyph = GlyphFor(code[static_cast<std::size_t>(i)]);
    // Every channel stays at or below 130, while background and speckles never go below 150, so
    // the ink is darker than what it covers.
    const Rgb ink{static_cast<std::uint8_t>(between(20, 110)),
                  static_cast<std::uint8_t>(between(10, 80)),
                  static_cast<std::uint8_t>(between(40, 130))};
    const int x0 = left + i * kCell + between(-3, 3);
    // The range is 5 to 45 - 21 - 5 = 19, which keeps five rows free above and below the glyph.
    const int y0 = between(5, kVerifyPictureHeight - kGlyphHeight * kScale - 5);
    // Slant: each pixel row of the glyph moves sideways by up to 2 pixels from the middle.
    const int slant = between(-2, 2);
    const int glyphPixels = kGlyphHeight * kScale;
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        if (glyph[row][column] != '#') continue;
        for (int dy = 0; dy < kScale; ++dy) {
          const int y = row * kScale + dy;
          // Goes from +slant in the top row to -slant in the bottom row. With slant 2 and half the
          // height being 10, row 0 moves by 2, row 5 by 1, row 10 by 0 and row 20 by -2. Division
          // drops the fraction towards zero, so the rows near the middle stay in place.
          const int shift = slant * (glyphPixels / 2 - y) / (glyphPixels / 2);
          for (int dx = 0; dx < kScale; ++dx) {
            canvas.Put(x0 + column * kScale + dx + shift, y0 + y, ink);
          }
        }
      }
    }
  }

  // A few thin lines across everything.
  for (int line = 0; line < 3; ++line) {
    const Rgb colour{static_cast<std::uint8_t>(between(90, 180)),
                     static_cast<std::uint8_t>(between(90, 180)),
                     static_cast<std::uint8_t>(between(90, 180))};
    // The line's height at the left edge; y1 is the height it heads for at the right.
    const int y = between(0, kVerifyPictureHeight - 1);
    const int y1 = between(0, kVerifyPictureHeight - 1);
    for (int x = 0; x < kVerifyPictureWidth; ++x) {
      // Multiplies before dividing, since (y1 - y) / width alone would be 0 in whole numbers. From
      // 10 to 40, column 65 gives 10 + 30 × 65 / 130 = 25. The height differs by at most 44 over
      // 130 columns, so one pixel per column leaves no gaps.
      const int target = y + (y1 - y) * x / kVerifyPictureWidth;
      canvas.Put(x, target, colour);
    }
  }

  return MakeBmp(kVerifyPictureWidth, kVerifyPictureHeight,
                 [&](int x, int y) { return canvas.At(x, y); });
}

}  // namespace floravin::server
