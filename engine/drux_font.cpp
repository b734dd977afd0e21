// Font creation and text drawing: one textured quad per character in the
// 2D orthographic space, laid out by drux_fontlayout.cpp.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include "drux_core.h"
#include "drux_font.h"
#include "drux_gl.h"
#include "drux_image.h"
#include "drux_report.h"
#include "drux_state.h"
#include "drux_texture.h"

Font *druxCreateFont(const char *imagePath, const char *alphaPath, const unsigned char *characterMap)
{
  Font *font = (Font *)druxMalloc(sizeof(Font));
  font->texture = druxLoadTexture(imagePath, alphaPath, 0);
  // The widths come from a second decode; the texture is never read back.
  int w = 0, h = 0;
  unsigned char *pixels = druxReadJPEG(imagePath, &w, &h);
  druxFontMeasure(pixels, w, h, characterMap, font);
  free(pixels);
  return font;
}

void druxPrepareFont(const char *imagePath, const char *alphaPath, const unsigned char *characterMap,
                     druxFontWork *work)
{
  unsigned char *pixels = nullptr;
  work->image = druxTextureImageKeep(imagePath, alphaPath, &work->textureReport, &pixels);
  int w = work->image.width, h = work->image.height;
  // druxCreateFont decodes the image a second time for the widths; that
  // decode can only differ from the first when something was reported, and
  // then it is made again so the same messages come in the same places.
  if (work->textureReport.used > 0 || work->textureReport.lost > 0) {
    free(pixels);
    pixels = druxDecodeJPEG(imagePath, &w, &h, &work->measureReport);
  }
  druxFontMeasureReport(pixels, w, h, characterMap, &work->metrics, &work->measureReport);
  free(pixels);
}

Font *druxFinishFont(druxFontWork *work)
{
  Font *font = (Font *)druxMalloc(sizeof(Font));
  Texture *texture = (Texture *)druxMalloc(sizeof(Texture));
  druxReportShow(&work->textureReport, nullptr, nullptr);
  if (texture) {
    druxImageTexture(texture, &work->image, 0);
  } else {
    free(work->image.rgba);
    work->image.rgba = nullptr;
  }
  druxReportShow(&work->measureReport, nullptr, nullptr);
  druxReportFree(&work->textureReport);
  druxReportFree(&work->measureReport);
  if (!font) return nullptr;
  *font = work->metrics;
  font->texture = texture;
  return font;
}

void druxDrawText(const Font *font, float x, float y, int rotate, float angle, float size, float spacing,
                  int centre, const float *colours, const float *offsets, const float *scales,
                  unsigned flags, const char *format, ...)
{
  static char text[DRUX_TEXT_BUFFER];
  float aspect = (float)font->texture->height / (float)font->texture->width;
  druxPushAll();
  druxState2D(flags | DRUX_NOCULL | DRUX_NODEPTH);
  glRotatef(angle, 0, 0, 1);
  glTranslatef(x, y, 0);
  glScalef(size, size * aspect, 1);
  glScalef(0.5625f, 1, 1);  // a cell drawn as a 2 x 2 square is square on the 16:9 picture
  if (rotate) glRotatef(90, 0, 0, 1);
  druxBindTexture(font->texture, flags);

  va_list args;
  va_start(args, format);
  int length = vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  if (length < 0) text[0] = 0;
  if (length >= DRUX_TEXT_BUFFER)
    druxFatalf("text of %i bytes does not fit the text buffer of %i", length + 1, DRUX_TEXT_BUFFER);

  druxTextRun(font, spacing, centre, colours, offsets, scales, text);
  druxPopAll();
}

void druxTextRun(const Font *font, float spacing, int centre, const float *colours, const float *offsets,
                 const float *scales, const char *text)
{
  float pen = druxTextStartPen(font, spacing, centre, text);
  for (int i = 0; text[i]; i++) {
    unsigned char ch = (unsigned char)text[i];
    float at = druxTextPlace(font, spacing, ch, i, &pen);
    if (ch == ' ') continue;
    float g = (float)(font->width[ch] + 0.05);
    float u = font->cell[ch][0], v = font->cell[ch][1];
    if (colours) glColor4f(colours[4 * i], colours[4 * i + 1], colours[4 * i + 2], colours[4 * i + 3]);
    glPushMatrix();
    glTranslatef(at, 0, 0);
    if (offsets) glTranslatef(offsets[3 * i], offsets[3 * i + 1], 0);
    if (scales) glScalef(scales[3 * i], scales[3 * i + 1], 0);
    // The quad's right edge lies g units right of the pen.
    glTranslatef(-(1 - g), 0, 0);
    glBegin(GL_QUADS);
    glTexCoord2f(u, v);
    glVertex2f(-1, 1);
    glTexCoord2f(u + 0.125f, v);
    glVertex2f(1, 1);
    glTexCoord2f(u + 0.125f, v + 0.125f);
    glVertex2f(1, -1);
    glTexCoord2f(u, v + 0.125f);
    glVertex2f(-1, -1);
    glEnd();
    glPopMatrix();
  }
  glColor4f(1, 1, 1, 1);
}
