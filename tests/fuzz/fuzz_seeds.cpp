// Writes the small seed corpora of the fuzz targets: hand-made cases of
// each format plus the demo's own small data files.
// Usage: fuzz_seeds SOURCE_DIR CORPUS_DIR (makes CORPUS_DIR/<target>/).
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <string>
#include <vector>
#include "fuzz_make_jpeg.h"
#include "fuzz_modes.h"

namespace {

// The root of every path put builds; main sets it before the first seed is written.
std::string corpus;

// Makes both directories on every call and ignores mkdir's result: one that exists already is
// normal, and a real failure shows when fopen fails. A seed of the same name is overwritten.
void put(const char *target, const char *name, const std::vector<uint8_t> &bytes)
{
  std::string dir = corpus + "/" + target;
  mkdir(corpus.c_str(), 0755);
  mkdir(dir.c_str(), 0755);
  std::string path = dir + "/" + name;
  FILE *f = fopen(path.c_str(), "wb");
  // fclose is checked too, because buffered bytes may reach the disk only there and a failure
  // would leave a cut seed.
  if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    exit(1);
  }
}

// The byte a target reads as data[0], then a copy of the file's bytes; size 0 gives a seed of one
// byte.
std::vector<uint8_t> withPrefix(uint8_t first, const void *data, size_t size)
{
  std::vector<uint8_t> v(1, first);
  v.insert(v.end(), (const uint8_t *)data, (const uint8_t *)data + size);
  return v;
}

// Stops at the end of the file or after limit bytes, so a longer file is cut without a message.
std::vector<uint8_t> readAll(const std::string &path, size_t limit)
{
  std::vector<uint8_t> v;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) {
    fprintf(stderr, "cannot read %s\n", path.c_str());
    exit(1);
  }
  // An int, so that EOF stays distinct from the byte 0xFF.
  int c;
  while (v.size() < limit && (c = fgetc(f)) != EOF) v.push_back((uint8_t)c);
  fclose(f);
  return v;
}

// Low byte first whatever the host's order: 64 becomes 40 00 00 00.
void putLE32(std::vector<uint8_t> *v, uint32_t x)
{
  for (int i = 0; i < 4; i++) v->push_back((uint8_t)(x >> (8 * i)));
}

// A key count, then 9 bytes a key: k[0] as a 32-bit integer, the bits of the float k[1], and k[2]
// as one byte. Two keys give 4 + 2 x 9 = 22 bytes.
std::vector<uint8_t> track(std::initializer_list<const float *> keys)
{
  std::vector<uint8_t> v;
  putLE32(&v, (uint32_t)keys.size());
  for (const float *k : keys) {
    // Goes through int32_t because converting a negative float straight to an unsigned type is
    // undefined.
    putLE32(&v, (uint32_t)(int32_t)k[0]);
    uint32_t bits;
    // Copies the bit pattern; a cast would turn -0.5 into a whole number.
    memcpy(&bits, &k[1], 4);
    putLE32(&v, bits);
    v.push_back((uint8_t)(int8_t)k[2]);
  }
  return v;
}

void trackSeeds(const std::string &source)
{
  static const float a[] = {0, 0, 1}, b[] = {64, 1, 0}, c[] = {10, 3, 0}, d[] = {20, 7, 2}, e[] = {30, -0.5f, 3};
  put("track", "linear", track({a, b}));
  put("track", "mixed", track({c, d, e}));
  put("track", "one", track({c}));
  // Only the zero count, four bytes.
  put("track", "empty", track({}));
  put("track", "partfx", readAll(source + "/data/sync_partfx.track", 4096));
  put("track", "partikle", readAll(source + "/data/sync_partikle.track", 4096));
}

void objSeeds(const std::string &source)
{
  struct Case { const char *name, *text; };
  // OBJ indices start at 1 and run on through the whole file, so group b of "two-groups" uses 5 to
  // 7. Negative ones count back from the latest vertex: in "relative-groups" the first face is 1 2
  // 3, and -1 -2 -3 in group b, after six vertices, is 6 5 4.
  static const Case cases[] = {
      {"two-groups", "g a\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n"
                     "g b\nv 5 0 0\nv 6 0 0\nv 6 1 0\nf 5 6 7\n"},
      {"full", "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\n"
               "f 1/1/1 2/2/1 3/3/1\nf 1/2/1 3/1/1 2/3/1\n"},
      {"texcoords", "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0 0\nvt 1 0\nf 1/1 2/2 3/1\nf 3/2 2/1 1/2\n"},
      {"normals", "g a\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvn 0 0 1\r\nf 1//1 2//1 3//1\r\n"},
      {"no-groups", "# none\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3 1\no x\ns 1\nusemtl m\n"},
      {"vt-after-face", "g a\ng b\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\nvt 1 1\nv 2 2 2\nf 4/2 2/1 3/2\n"},
      {"no-newline", "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3"},
      {"fans", "g a\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 2 0\nvt 0 0\nvn 0 0 1\n"
               "f 1 2 3 4\nf 1/1/1 2//1 3/1 4 5\nf -5 -4 -3 -2 -1\n"},
      {"relative-groups", "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\ng b\nv 1 1 1\nv 2 1 1\nv 1 2 1\nf -1 -2 -3\n"
                          "f 004 +5 06\n"},
  };
  // Every combination of OBJ_OVERRIDE and OBJ_REPORT.
  static const char *names[4] = {"", "-override", "-report", "-override-report"};
  // The mode is also the index into names: 2 is OBJ_REPORT alone and gives "-report". A new flag
  // needs more names and a longer loop.
  static_assert((OBJ_OVERRIDE | OBJ_REPORT) == 3, "the names follow the bits");
  // Both targets read the first byte alike, so they share the same seeds.
  for (const char *target : {"obj_parse", "obj_upload"}) {
    for (const Case &c : cases)
      for (uint8_t mode = 0; mode < 4; mode++)
        put(target, (std::string(c.name) + names[mode]).c_str(), withPrefix(mode, c.text, strlen(c.text)));
    // The head of the logo mesh, cut at a line end.
    std::vector<uint8_t> logo = readAll(source + "/data/quenzal-logo-text2.obj", 3000);
    while (!logo.empty() && logo.back() != '\n') logo.pop_back();
    // The loop above drops the partial line a 3000-byte cut can leave; with no newline at all,
    // only the mode byte would remain.
    put(target, "logo-head", withPrefix(OBJ_OVERRIDE, logo.data(), logo.size()));
    put(target, "logo-head-report", withPrefix(OBJ_REPORT, logo.data(), logo.size()));
  }
}

// Each picture goes to both targets but with its own first byte, as bit 4 asks for a report in one
// and for no mipmaps in the other.
void jpegSeeds(const std::string &source)
{
  struct Case { const char *name; int w, h, components, progressive; uint8_t decode, texture; };
  // Sizes such as 17 x 9 are not multiples of the 8-pixel JPEG block, so the edge blocks are
  // partly filled. "pair-mismatch" is 9 wide against the 8 x 8 image the targets pair it with.
  static const Case cases[] = {
      {"rgb", 16, 16, 3, 0, JPEG_READ, TEXTURE_COLOUR | JPEG_NOMIPMAP},
      {"odd-size", 17, 9, 3, 0, JPEG_DECODE | JPEG_REPORT, TEXTURE_COLOUR},
      {"grey-alpha", 8, 8, 1, 0, JPEG_ALPHA | JPEG_REPORT, TEXTURE_ALPHA},
      {"progressive-pair", 24, 8, 3, 1, JPEG_BOTH, TEXTURE_BOTH},
      {"pair-mismatch", 9, 8, 3, 0, JPEG_PAIR_ALPHA | JPEG_OVERRIDE, TEXTURE_PAIR_ALPHA | JPEG_OVERRIDE},
      {"pair-colour", 8, 8, 3, 0, JPEG_PAIR_COLOUR | JPEG_REPORT, TEXTURE_PAIR_COLOUR | JPEG_NOMIPMAP},
      {"progressive-grey", 8, 16, 1, 1, JPEG_COLOUR | JPEG_OVERRIDE, TEXTURE_COLOUR | JPEG_OVERRIDE},
      {"cmyk", 16, 8, 4, 0, JPEG_KEEP, TEXTURE_COLOUR},
      {"progressive-cmyk", 9, 9, 4, 1, JPEG_DECODE | JPEG_OVERRIDE | JPEG_REPORT, TEXTURE_ALPHA | JPEG_NOMIPMAP},
  };
  for (const Case &c : cases) {
    unsigned char *jpeg = nullptr;
    size_t size = fuzzMakeJPEG(c.w, c.h, c.components, c.progressive, &jpeg);
    put("jpeg_decode", c.name, withPrefix(c.decode, jpeg, size));
    put("jpeg_texture", c.name, withPrefix(c.texture, jpeg, size));
    free(jpeg);
  }
  // The first byte is 5 | 8 = 13 with no file after it, since this pairing passes two null paths.
  put("jpeg_texture", "neither", withPrefix(TEXTURE_NEITHER | JPEG_OVERRIDE, "", 0));
  std::vector<uint8_t> pallo = readAll(source + "/data/pallo.jpg", 1 << 20);
  put("jpeg_decode", "pallo", withPrefix(JPEG_BOTH | JPEG_REPORT, pallo.data(), pallo.size()));
  put("jpeg_texture", "pallo", withPrefix(TEXTURE_BOTH, pallo.data(), pallo.size()));
  std::vector<uint8_t> grad = readAll(source + "/data/grad.jpg", 1 << 20);
  put("jpeg_decode", "grad", withPrefix(JPEG_COLOUR, grad.data(), grad.size()));
  put("jpeg_texture", "grad", withPrefix(TEXTURE_COLOUR, grad.data(), grad.size()));
}

void extSeeds()
{
  // In the first pair the wanted name appears only as the start of a longer one, which a plain
  // substring search would wrongly accept.
  static const char *cases[][2] = {
      {"GL_ARB_shadow", "GL_ARB_shadow_ambient GL_ARB_depth_texture"},
      {"GL_ARB_shadow", "GL_ARB_multitexture GL_ARB_shadow"},
      {"GL_ARB_shadow", "GL_ARB_shadow "},
      {"GL_EXT_framebuffer_object", "GL_EXT_framebuffer_object"},
      {"", "  GL_ARB_point_sprite  "},
  };
  int i = 0;
  for (auto &c : cases) {
    // The + 1 keeps the terminating zero as the separator between the two strings; the second gets
    // none.
    std::vector<uint8_t> v(c[0], c[0] + strlen(c[0]) + 1);
    v.insert(v.end(), c[1], c[1] + strlen(c[1]));
    put("ext", std::to_string(i++).c_str(), v);
  }
}

// Sync editor streams: the greeting and a session of every command, whole
// (first byte 15: pieces of 16) and byte by byte (first byte 0).
void putBE32(std::vector<uint8_t> *v, uint32_t x)
{
  // High byte first, unlike the track files: 640 becomes 00 00 02 80.
  for (int i = 3; i >= 0; i--) v->push_back((uint8_t)(x >> (8 * i)));
}

void editorSeeds(void)
{
  std::vector<uint8_t> session;
  const char hello[] = "hello, demo!";
  // strlen leaves out the terminating zero, so the greeting is 12 bytes.
  session.insert(session.end(), hello, hello + strlen(hello));
  float value = 2.5f;
  uint32_t bits;
  memcpy(&bits, &value, 4);
  session.push_back(0);  // set key
  putBE32(&session, 1);
  putBE32(&session, 64);
  putBE32(&session, bits);
  session.push_back(2);
  session.push_back(1);  // delete key
  putBE32(&session, 1);
  putBE32(&session, 64);
  session.push_back(3);  // set row
  putBE32(&session, 640);
  // Command 4 carries a byte, 1 to pause and 0 to play, while 5 stands alone.
  session.insert(session.end(), {4, 1, 5, 4, 0});  // pause, save, play
  // The session is 12 + 14 + 9 + 5 + 5 = 45 bytes, so pieces of 16 split it into 16, 16 and 13,
  // cutting through commands.
  for (uint8_t first : {15, 0}) put("editor", first ? "whole" : "bytes", withPrefix(first, session.data(), session.size()));
  put("editor", "greeting", withPrefix(15, hello, strlen(hello)));
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc != 3) {
    fprintf(stderr, "usage: fuzz_seeds SOURCE_DIR CORPUS_DIR\n");
    return 2;
  }
  corpus = argv[2];
  // A failed read or write exits inside these calls, so returning 0 means every seed was written.
  trackSeeds(argv[1]);
  objSeeds(argv[1]);
  jpegSeeds(argv[1]);
  extSeeds();
  editorSeeds();
  return 0;
}
