// The report over the picture: a translucent band, then the text line by
// line with the font's own layout arithmetic, sized in pixels of the
// screen so it stays readable from 640 x 360 up.
#include <string.h>
#include "drux_font.h"     // druxTextPlace, druxTextRun
#include "drux_gl.h"
#include "drux_state.h"
#include "drux_texture.h"  // druxBindTexture
#include "edit_report.h"
#include "font_map.h"      // which characters the font has
#include "resources.h"     // demoFont

enum {
  LINE_CHARS = 256,     // a wrapped line never holds more
  TEXT_CHARS = 4096,    // the report is read this far
};

// Cell height in pixels: a 47% x-height gives about 8 pixels at 360 lines.
static const float CELL_PIXELS_MIN = 16.0f;
static const float CELL_PER_HEIGHT = 1.0f / 22.0f;
static const float LINE_STEP = 0.85f;    // of a cell: the glyphs leave its edges empty
static const float MARGIN = 0.5f;        // of a cell, on every side of the text

static struct {
  char text[TEXT_CHARS];
  char lines[EDIT_REPORT_LINES][LINE_CHARS];
  unsigned char present[256];   // 1 for the characters the font map has
  int presentReady;
} report;

// The font has lower case only and a few punctuation marks: upper case is
// shown lower-cased and the rest as the nearest mark it has.
static unsigned char shown(unsigned char c)
{
  if (!report.presentReady) {
    for (unsigned char m : fontCharMap) report.present[m] = 1;
    report.present[' '] = 1;
    report.presentReady = 1;
  }
  if (c >= 'A' && c <= 'Z') return (unsigned char)(c - 'A' + 'a');
  if (c == '\t') return ' ';
  if (c == '\n') return c;   // a line break of its own
  if (report.present[c]) return c;
  switch (c) {
  case '`': return '\'';
  case '<': return '(';
  case '>': return ')';
  case '|': return '!';
  case '~': return '-';
  default: return c < 0x20 ? ' ' : '?';
  }
}

// The text cut into lines whose pen (in the font's cell units) ends by
// maxPen, at spaces where a word fits; returns the number of lines.
static int wrap(const Font *font, float maxPen)
{
  int count = 0;
  const char *p = report.text;
  while (*p && count < EDIT_REPORT_LINES) {
    int end = 0;   // the paragraph's length
    while (p[end] && p[end] != '\n') end++;
    int n = 0;     // the most characters that fit, at least one
    for (float pen = 0.0f; n < end && n < LINE_CHARS - 1; n++) {
      druxTextPlace(font, 1.0f, (unsigned char)p[n], n, &pen);
      if (n > 0 && pen > maxPen) break;
    }
    int take = n, skip = 0;
    if (n < end) {
      int space = n;
      while (space > 0 && p[space] != ' ') space--;
      if (space > 0) take = space, skip = 1;
    } else {
      skip = p[end] == '\n';
    }
    memcpy(report.lines[count], p, (size_t)take);
    report.lines[count][take] = 0;
    count++;
    p += take + skip;
  }
  return count;
}

// The multitexture entry points are null only after a failed check under
// the developer override.
static void selectUnits(GLenum unit, GLenum clientUnit)
{
  if (glActiveTextureARB) glActiveTextureARB(unit);
  if (glClientActiveTextureARB) glClientActiveTextureARB(clientUnit);
}

// Everything in one attribute push, not druxPushAll and a second push for
// the blending: Mesa 22 loses, at the outer of two nested pops, what
// changed inside the inner pair, and the blend function stayed changed.
// Unit 0 is active, so its texture matrix is the one saved.
static void saveState(void)
{
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  druxPushMatrices();
}

// The matrices first, on the unit they were saved from; the attributes
// then give back the matrix mode and the active unit.
static void restoreState(void)
{
  if (glActiveTextureARB) glActiveTextureARB(GL_TEXTURE0_ARB);
  druxPopMatrices();
  glPopAttrib();
}

static void band(float bottom)
{
  glColor4f(0.0f, 0.0f, 0.0f, 0.72f);
  glBegin(GL_QUADS);
  glVertex2f(-1, bottom);
  glVertex2f(1, bottom);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
}

void editReportDraw(const char *text)
{
  if (!text || !text[0]) return;
  size_t length = 0;
  for (; text[length] && length + 1 < sizeof(report.text); length++)
    report.text[length] = (char)shown((unsigned char)text[length]);
  report.text[length] = 0;

  // The frame leaves another unit active (the last pass samples on 1); the
  // font draws on unit 0, whose texture matrix is the one saved.
  GLint unit = GL_TEXTURE0_ARB, clientUnit = GL_TEXTURE0_ARB;
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &unit);
  glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &clientUnit);
  GLhandleARB program = glGetHandleARB ? glGetHandleARB(GL_PROGRAM_OBJECT_ARB) : 0;
  selectUnits(GL_TEXTURE0_ARB, GL_TEXTURE0_ARB);
  saveState();
  if (glUseProgramObjectARB) glUseProgramObjectARB(0);
  druxState2D(DRUX_ALPHA);   // ortho over the target's viewport: the letter-boxed picture on the screen
  druxDisableTextureUnits();
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

  GLint viewport[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, viewport);
  float width = viewport[2] > 0 ? (float)viewport[2] : 1.0f;
  float height = viewport[3] > 0 ? (float)viewport[3] : 1.0f;
  float cell = height * CELL_PER_HEIGHT;
  if (cell < CELL_PIXELS_MIN) cell = CELL_PIXELS_MIN;
  // A pen unit is half a cell; the line may run to the right margin.
  float maxPen = (width - 2.0f * MARGIN * cell) / (0.5f * cell);
  const Font *font = demoFont && demoFont->texture ? demoFont : nullptr;
  int count = font ? wrap(font, maxPen) : 1;

  float step = LINE_STEP * cell;
  float bandPixels = (float)count * step + 2.0f * MARGIN * cell;
  band(1.0f - 2.0f * bandPixels / height);

  if (font) {
    float aspect = (float)font->texture->height / (float)font->texture->width;
    druxBindTexture(font->texture, TEX_TRILINEAR | TEX_CLAMP);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < count; i++) {
      // The centre of line i's cells, in the -1..1 picture square.
      float x = -1.0f + 2.0f * MARGIN * cell / width;
      float y = 1.0f - 2.0f * (MARGIN * cell + ((float)i + 0.5f) * step) / height;
      glPushMatrix();
      glTranslatef(x, y, 0.0f);
      glScalef(cell / width, cell * aspect / height, 1.0f);
      druxTextRun(font, 1.0f, 0, nullptr, nullptr, nullptr, report.lines[i]);
      glPopMatrix();
    }
  }

  restoreState();
  if (glUseProgramObjectARB) glUseProgramObjectARB(program);
  selectUnits((GLenum)unit, (GLenum)clientUnit);
}
