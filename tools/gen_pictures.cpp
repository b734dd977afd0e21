// Writes demo/pictures.cpp: the two 128 x 128 block pictures and their palettes.
// shapePicture: tile n (0..22) is the capital letter 'A' + n, drawn below as 16 x 16 ASCII
// art, shaded like a bevel lit from the top left (highlight, face, shadow, each with a
// vertical gradient). colourPicture: a plasma over a cycling rainbow palette.
// Usage: gen_pictures <out.cpp> [preview.ppm]
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "art_common.h"

namespace {

// 14 rows each (picture rows 1..14 of the tile); rows are padded with '.' to 16 and the
// letter is centred horizontally by its ink.
const char *const LETTERS[23][14] = {
    {"......XXXX", ".....XXXXXX", ".....XXXXXX", "....XXX..XXX", "....XXX..XXX", "...XXX....XXX", "...XXX....XXX",
     "..XXXXXXXXXXXX", "..XXXXXXXXXXXX", "..XXX......XXX", ".XXX........XXX", ".XXX........XXX", ".XXX........XXX",
     ".XXX........XXX"},  // A
    {".XXXXXXXXXXX", ".XXXXXXXXXXXX", ".XXX......XXXX", ".XXX.......XXX", ".XXX......XXXX", ".XXXXXXXXXXXX",
     ".XXXXXXXXXXX", ".XXX......XXXX", ".XXX.......XXX", ".XXX.......XXX", ".XXX.......XXX", ".XXX......XXXX",
     ".XXXXXXXXXXXX", ".XXXXXXXXXXX"},  // B
    {".....XXXXXXX", "...XXXXXXXXXXX", "..XXXX.....XXXX", ".XXXX.......XX", ".XXX", ".XXX", ".XXX", ".XXX", ".XXX",
     ".XXX", ".XXXX.......XX", "..XXXX.....XXXX", "...XXXXXXXXXXX", ".....XXXXXXX"},  // C
    {".XXXXXXXXX", ".XXXXXXXXXXX", ".XXX.....XXXX", ".XXX......XXXX", ".XXX.......XXX", ".XXX.......XXX",
     ".XXX.......XXX", ".XXX.......XXX", ".XXX.......XXX", ".XXX.......XXX", ".XXX......XXXX", ".XXX.....XXXX",
     ".XXXXXXXXXXX", ".XXXXXXXXX"},  // D
    {".XXXXXXXXXXXX", ".XXXXXXXXXXXX", ".XXX", ".XXX", ".XXX", ".XXXXXXXXXX", ".XXXXXXXXXX", ".XXX", ".XXX", ".XXX",
     ".XXX", ".XXX", ".XXXXXXXXXXXX", ".XXXXXXXXXXXX"},  // E
    {".XXXXXXXXXXXX", ".XXXXXXXXXXXX", ".XXX", ".XXX", ".XXX", ".XXXXXXXXXX", ".XXXXXXXXXX", ".XXX", ".XXX", ".XXX",
     ".XXX", ".XXX", ".XXX", ".XXX"},  // F
    {".....XXXXXXX", "...XXXXXXXXXXX", "..XXXX.....XXXX", ".XXXX.......XX", ".XXX", ".XXX", ".XXX....XXXXXXX",
     ".XXX....XXXXXXX", ".XXX.......XXXX", ".XXX........XXX", ".XXXX......XXXX", "..XXXX....XXXXX",
     "...XXXXXXXXXXXX", ".....XXXXXX.XXX"},  // G
    {".XXX.......XXX", ".XXX.......XXX", ".XXX.......XXX", ".XXX.......XXX", ".XXX.......XXX", ".XXX.......XXX",
     ".XXXXXXXXXXXXX", ".XXXXXXXXXXXXX", ".XXX.......XXX", ".XXX.......XXX", ".XXX.......XXX", ".XXX.......XXX",
     ".XXX.......XXX", ".XXX.......XXX"},  // H
    {".XXXXXXXXX", ".XXXXXXXXX", "....XXX", "....XXX", "....XXX", "....XXX", "....XXX", "....XXX", "....XXX", "....XXX",
     "....XXX", "....XXX", ".XXXXXXXXX", ".XXXXXXXXX"},  // I
    {"......XXXXXXX", "......XXXXXXX", ".........XXX", ".........XXX", ".........XXX", ".........XXX",
     ".........XXX", ".........XXX", ".........XXX", ".........XXX", ".XX......XXX", ".XXX....XXXX", "..XXXXXXXXX",
     "...XXXXXXX"},  // J
    {".XXX......XXXX", ".XXX.....XXXX", ".XXX....XXXX", ".XXX...XXXX", ".XXX..XXXX", ".XXX.XXXX", ".XXXXXXX",
     ".XXXXXXXX", ".XXXX.XXXX", ".XXX...XXXX", ".XXX....XXXX", ".XXX.....XXXX", ".XXX......XXXX",
     ".XXX.......XXXX"},  // K
    {".XXX", ".XXX", ".XXX", ".XXX", ".XXX", ".XXX", ".XXX", ".XXX", ".XXX", ".XXX", ".XXX", ".XXX", ".XXXXXXXXXXX",
     ".XXXXXXXXXXX"},  // L
    {"XXXX......XXXX", "XXXXX....XXXXX", "XXXXXX..XXXXXX", "XXX.XXXXXX.XXX", "XXX..XXXX..XXX", "XXX...XX...XXX",
     "XXX........XXX", "XXX........XXX", "XXX........XXX", "XXX........XXX", "XXX........XXX", "XXX........XXX",
     "XXX........XXX", "XXX........XXX"},  // M
    {".XXXX......XXX", ".XXXXX.....XXX", ".XXXXXX....XXX", ".XXX.XXX...XXX", ".XXX.XXX...XXX", ".XXX..XXX..XXX",
     ".XXX..XXX..XXX", ".XXX...XXX.XXX", ".XXX...XXX.XXX", ".XXX....XXXXXX", ".XXX....XXXXXX", ".XXX.....XXXXX",
     ".XXX......XXXX", ".XXX.......XXX"},  // N
    {".....XXXXXX", "...XXXXXXXXXX", "..XXXX....XXXX", ".XXXX......XXXX", ".XXX........XXX", ".XXX........XXX",
     ".XXX........XXX", ".XXX........XXX", ".XXX........XXX", ".XXX........XXX", ".XXXX......XXXX",
     "..XXXX....XXXX", "...XXXXXXXXXX", ".....XXXXXX"},  // O
    {".XXXXXXXXXXX", ".XXXXXXXXXXXX", ".XXX......XXXX", ".XXX.......XXX", ".XXX.......XXX", ".XXX......XXXX",
     ".XXXXXXXXXXXX", ".XXXXXXXXXXX", ".XXX", ".XXX", ".XXX", ".XXX", ".XXX", ".XXX"},  // P
    {".....XXXXXX", "...XXXXXXXXXX", "..XXXX....XXXX", ".XXXX......XXXX", ".XXX........XXX", ".XXX........XXX",
     ".XXX........XXX", ".XXX........XXX", ".XXX...XX...XXX", ".XXXX..XXX.XXXX", "..XXXX..XXXXXX",
     "...XXXXXXXXXX", ".....XXXXXXXXX", "............XXX"},  // Q
    {".XXXXXXXXXXX", ".XXXXXXXXXXXX", ".XXX......XXXX", ".XXX.......XXX", ".XXX.......XXX", ".XXX......XXXX",
     ".XXXXXXXXXXXX", ".XXXXXXXXXXX", ".XXX....XXXX", ".XXX.....XXXX", ".XXX......XXXX", ".XXX......XXXX",
     ".XXX.......XXXX", ".XXX........XXX"},  // R
    {"....XXXXXXXX", "..XXXXXXXXXXXX", ".XXXX......XXX", ".XXX", ".XXXX", "..XXXXXXXX", "....XXXXXXXX",
     "..........XXXX", "...........XXX", "...........XXX", ".XXX......XXXX", ".XXXXXXXXXXXX", "..XXXXXXXXXX",
     "....XXXXXX"},  // S
    {"XXXXXXXXXXXXXX", "XXXXXXXXXXXXXX", ".....XXXX", ".....XXXX", ".....XXXX", ".....XXXX", ".....XXXX",
     ".....XXXX", ".....XXXX", ".....XXXX", ".....XXXX", ".....XXXX", ".....XXXX", ".....XXXX"},  // T
    {".XXX........XXX", ".XXX........XXX", ".XXX........XXX", ".XXX........XXX", ".XXX........XXX",
     ".XXX........XXX", ".XXX........XXX", ".XXX........XXX", ".XXX........XXX", ".XXX........XXX",
     ".XXXX......XXXX", "..XXXX....XXXX", "...XXXXXXXXXX", ".....XXXXXX"},  // U
    {"XXX..........XXX", "XXX..........XXX", ".XXX........XXX", ".XXX........XXX", "..XXX......XXX",
     "..XXX......XXX", "...XXX....XXX", "...XXX....XXX", "....XXX..XXX", "....XXX..XXX", ".....XXXXXX",
     ".....XXXXXX", "......XXXX", "......XXXX"},  // V
    {"XXX..........XXX", "XXX..........XXX", "XXX..........XXX", "XXX....XX....XXX", "XXX...XXXX...XXX",
     ".XXX..XXXX..XXX", ".XXX.XXXXXX.XXX", ".XXX.XXXXXX.XXX", ".XXXXXX..XXXXXX", "..XXXXX..XXXXX",
     "..XXXX....XXXX", "..XXXX....XXXX", "..XXX......XXX", "..XXX......XXX"},  // W
};

// Both pictures are indexed [y][x] and hold palette indices, not colours. Static storage starts
// them at zero, and the letter pass writes only inked pixels, so every other entry of shape, the
// blank tile after the last letter included, relies on that to stay at index 0.
int shape[128][128], colour[128][128];
// Each entry is red, green, blue. In shapePal only 1..48 are assigned; index 0, the letters'
// background, and 49..255 keep their initial black.
int shapePal[256][3], colourPal[256][3];

}  // namespace

// Computes both pictures and palettes in memory before the output is opened, so an overlong letter
// row ends the run without truncating an existing file. Returns 2 for missing arguments and 1 for
// a bad row or an output that cannot be opened.
int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <out.cpp> [preview.ppm]\n", argv[0]);
    return 2;
  }
  // Palette of the letters: 1..16 face, 17..32 highlight, 33..48 shadow, by tile row.
  for (int r = 0; r < 16; r++) {
    // Divided by 15, not 16, so that t reaches exactly 1 on the last tile row.
    double t = r / 15.0;
    double fr = art::mix(255, 240, t), fg = art::mix(232, 120, t), fb = art::mix(120, 40, t);
    // The offsets 1, 17 and 33 must match the formula 1 + kind * 16 + r used when the letters are
    // drawn; moving a band here means changing it there too.
    shapePal[1 + r][0] = (int)fr; shapePal[1 + r][1] = (int)fg; shapePal[1 + r][2] = (int)fb;
    shapePal[17 + r][0] = 255; shapePal[17 + r][1] = (int)art::mix(255, 215, t); shapePal[17 + r][2] = (int)art::mix(235, 150, t);
    shapePal[33 + r][0] = (int)art::mix(170, 130, t); shapePal[33 + r][1] = (int)art::mix(90, 40, t); shapePal[33 + r][2] = (int)art::mix(60, 30, t);
  }
  for (int n = 0; n < 23; n++) {
    // pad, find the ink's columns, centre
    int grid[16][16] = {};
    // Sentinels outside the tile, so the first inked column replaces both. If a letter had no ink,
    // the shift below would come out as (16 + 16) / 2 - 16 = 0.
    int x0 = 16, x1 = -1;
    for (int r = 0; r < 14; r++) {
      const char *row = LETTERS[n][r];
      // The column index below runs to the end of the string, so this limit is what keeps it
      // inside the 16 columns of grid.
      if (std::strlen(row) > 16) { std::fprintf(stderr, "letter %c row %d too long\n", 'A' + n, r); return 1; }
      // Rows may be shorter than 16, as the rest of grid is already zero. Storing at r + 1 leaves
      // tile rows 0 and 15 empty, which separates letters stacked above each other.
      for (int c = 0; row[c]; c++)
        if (row[c] == 'X') { grid[r + 1][c] = 1; x0 = std::min(x0, c); x1 = std::max(x1, c); }
    }
    int shift = (16 - (x1 - x0 + 1)) / 2 - x0;
    // Eight 16-pixel tiles span the 128 columns. The last letter, n = 22, goes to tile row 2,
    // column 6.
    int tr = n / 8, tc = n % 8;
    for (int r = 0; r < 16; r++)
      for (int c = 0; c < 16; c++) {
        // Maps a centred column back to the source grid. With a shift of 2, columns 0 and 1 give
        // -2 and -1, hence the range test before grid is read.
        int sc = c - shift;
        bool ink = sc >= 0 && sc < 16 && grid[r][sc];
        if (!ink) continue;
        // Takes tile coordinates in the centred position and undoes the shift on its own copy of
        // cc. Anything beyond the tile counts as empty, so ink that touches the tile border still
        // gets a bevel edge.
        auto at = [&](int rr, int cc) { cc -= shift; return rr >= 0 && rr < 16 && cc >= 0 && cc < 16 && grid[rr][cc]; };
        int kind = 0;
        // The lit test comes first, so a pixel exposed on both sides becomes highlight. In the
        // middle of a stem three pixels wide, the left pixel is lit, the centre is face and the
        // right one is shadow. Diagonal neighbours are not looked at.
        if (!at(r - 1, c) || !at(r, c - 1)) kind = 1;       // lit edge
        else if (!at(r + 1, c) || !at(r, c + 1)) kind = 2;  // shaded edge
        // The leading 1 keeps index 0 free for the background. A shadow pixel on tile row 5 gets 1
        // + 2 * 16 + 5 = 38, inside the shadow band.
        shape[tr * 16 + r][tc * 16 + c] = 1 + kind * 16 + r;
      }
  }
  // Plasma and its palette.
  for (int i = 0; i < 256; i++) {
    // Divided by 256, so entry 255 stops one step short of a full turn and runs smoothly into
    // entry 0. The plasma indices wrap around and would show a seam otherwise.
    double t = i / 256.0;
    // Red peaks at entry 0. The phase offsets put the green peak near entry 172 and the blue one
    // near 84.
    colourPal[i][0] = (int)art::toByte(0.5 + 0.5 * std::cos(6.283185307179586 * (t + 0.00)));
    colourPal[i][1] = (int)art::toByte(0.5 + 0.5 * std::cos(6.283185307179586 * (t + 0.33)));
    colourPal[i][2] = (int)art::toByte(0.5 + 0.5 * std::cos(6.283185307179586 * (t + 0.67)));
  }
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++) {
      // Four sines, so v stays within -4..4. The last term makes rings around pixel (64, 40).
      double v = std::sin(x / 9.0) + std::sin(y / 13.0) + std::sin((x + y) / 17.0) +
                 std::sin(std::sqrt((x - 64.0) * (x - 64.0) + (y - 40.0) * (y - 40.0)) / 7.0);
      // Scales v to 0..512, two trips through the palette: v = 0 gives 256, which wraps to 0, and
      // v = 1 gives 320, which wraps to 64.
      int idx = (int)std::floor((v + 4) / 8 * 256 * 2);
      // The second modulo keeps the result in 0..255 for a negative idx as well, since % in C++
      // keeps the sign: -1 becomes 255.
      colour[y][x] = ((idx % 256) + 256) % 256;
    }
  FILE *f = std::fopen(argv[1], "wb");
  if (!f) { std::fprintf(stderr, "cannot write %s\n", argv[1]); return 1; }
  // The include has to precede the arrays: a const at namespace scope is local to its source file
  // unless an earlier declaration made it extern.
  std::fprintf(f, "// Block pictures of the rolling cubes. Generated by tools/gen_pictures (the letters are\n"
                  "// drawn there as ASCII art); regenerate with tools/make-art.sh instead of editing.\n"
                  "#include \"pictures.h\"\n\n");
  // The parameter type fixes only the row length; the caller must pass 128 rows.
  auto dumpPic = [&](const char *name, int (*pic)[128]) {
    std::fprintf(f, "const int %s[128][128] = {\n", name);
    for (int y = 0; y < 128; y++) {
      std::fprintf(f, "    {");
      for (int x = 0; x < 128; x++) std::fprintf(f, "%d%s", pic[y][x], x < 127 ? "," : "");
      std::fprintf(f, "},\n");
    }
    std::fprintf(f, "};\n\n");
  };
  auto dumpPal = [&](const char *name, int (*pal)[3]) {
    std::fprintf(f, "const int %s[256][3] = {\n", name);
    for (int i = 0; i < 256; i += 8) {
      std::fprintf(f, "   ");
      // Eight entries per line. The comma after the final entry is valid in an initialiser list.
      for (int k = i; k < i + 8; k++) std::fprintf(f, " {%d, %d, %d},", pal[k][0], pal[k][1], pal[k][2]);
      std::fprintf(f, "\n");
    }
    std::fprintf(f, "};\n\n");
  };
  dumpPic("shapePicture", shape);
  dumpPal("shapePalette", shapePal);
  dumpPic("colourPicture", colour);
  dumpPal("colourPalette", colourPal);
  std::fclose(f);
  if (argc > 2) {
    // Preview: tile rows 0..2 of both pictures, 4 pixels per entry, side by side.
    const int S = 4, W = 128 * S * 2 + 16, H = 48 * S;
    // The zero fill also supplies the black 16-pixel gap between the two pictures.
    std::vector<unsigned char> img((size_t)W * H * 3, 0);
    for (int y = 0; y < 48; y++)
      for (int x = 0; x < 128; x++)
        for (int k = 0; k < S * S; k++) {
          // k walks the 4 x 4 block of one entry: k = 6 is offset 2 across, 1 down.
          int px = x * S + k % S, py = y * S + k / S;
          const int *c1 = shapePal[shape[y][x]], *c2 = colourPal[colour[y][x]];
          // The second picture starts 128 * 4 + 16 = 528 pixels to the right on the same row.
          unsigned char *p1 = &img[((size_t)py * W + px) * 3], *p2 = &img[((size_t)py * W + px + 128 * S + 16) * 3];
          for (int ch = 0; ch < 3; ch++) { p1[ch] = (unsigned char)c1[ch]; p2[ch] = (unsigned char)c2[ch]; }
        }
    art::writePPM(argv[2], W, H, img.data());
  }
  return 0;
}
