// The block floor: a checkerboard of cubes sliding towards the viewer, its
// music rows, and the rolling cubes with block pictures on their faces.
#include <math.h>
#include "drux_gl.h"
#include "drux_mesh.h"
#include "drux_shader.h"
#include "floor.h"
#include "pictures.h"
#include "programs.h"
#include "resources.h"
#include "scenes.h"
#include "tables.h"

static void useBasicProgram(void)
{
  glUseProgramObjectARB(basicProgram);
  druxBindSampler(basicProgram, "coltex", sufTexture->name, 1, GL_TEXTURE_2D, 0);
}

void drawBlockPicture(float y, float r, float g, float b, float fold, int slot)
{
  int tile = pictureTile(y, slot);
  if (tile == -1) return;
  float e = pictureEnvelope(y);
  int tileRow = (tile / 8) % 8, tileColumn = tile % 8;
  const float base[3] = {r, g, b};
  useBasicProgram();
  glPushMatrix();
  for (int rho = 0; rho < 16; rho++) {
    int i = 16 * tileRow + rho;
    int first, end;
    pictureRowBand(tileRow, rho, &first, &end);
    for (int kappa = 0; kappa < 16; kappa++) {
      int j = 16 * tileColumn + kappa;
      int a = shapePicture[i][j];
      if (a <= 0 || a > 255) continue;
      int ci = colourPicture[i][j];
      if (ci < 0 || ci > 255) ci = 0;
      const float shape[3] = {shapePalette[a][0] / 256.0f, shapePalette[a][1] / 256.0f, shapePalette[a][2] / 256.0f};
      const float tint[3] = {colourPalette[ci][0] / 256.0f, colourPalette[ci][1] / 256.0f,
                             colourPalette[ci][2] / 256.0f};
      // Sampled at the picture time; a wrapped band (end below first) reads 0.
      float eb = spectrumLevel(y, (float)first, (float)end);
      PictureBlock block = pictureBlock(y, i, j, e, eb, shape, tint, base, fold);
      glPushMatrix();
      glTranslatef((float)(2 * kappa - 15), (float)(16 - 2 * rho), 0);
      glScalef(1, 1, 10 * block.pop * block.pop * block.pop);
      glColor3f(block.colour[0], block.colour[1], block.colour[2]);
      druxCallMesh(cubeMesh);
      glPopMatrix();
    }
  }
  glPopMatrix();
}

// A cube rolling over the floor cube of its cell, three faces with pictures.
static void drawRollingCube(float tt, const RollingCube *cube, int slot)
{
  glPushMatrix();
  glTranslatef(0, 1, cube->shift - 1);
  glRotatef(90 * cube->roll, -1, 0, 0);
  glTranslatef(0, 1, 1);
  float y = tt - 18.5f;
  const float *m = cube->colour;
  glPushMatrix();
  glRotatef(90, 1, 0, 0);
  glTranslatef(0, 0, 1);
  glScalef(1 / 16.0f, 1 / 16.0f, 1 / 16.0f);
  drawBlockPicture(y, m[0], m[1], m[2], 1 - cube->roll, slot);
  glPopMatrix();
  glPushMatrix();
  glRotatef(90, -1, 0, 0);
  glTranslatef(0, 0, 1);
  glScalef(1 / 16.0f, 1 / 16.0f, 1 / 16.0f);
  drawBlockPicture(y, m[0], m[1], m[2], cube->roll, slot);
  glPopMatrix();
  glPushMatrix();
  glTranslatef(0, 0, 1);
  glScalef(1 / 16.0f, 1 / 16.0f, 1 / 16.0f);
  drawBlockPicture(y, m[0], m[1], m[2], 0, slot);
  glPopMatrix();
  glColor3f(m[0], m[1], m[2]);
  druxCallMesh(cubeMesh);
  glPopMatrix();
}

// The view of a floor cube: `toClip` (projection times the floor's model-view)
// after its move to (x, y, z) and its scale 0.99, stretched by sy along y.
static void cubeClip(const float toClip[16], float x, float y, float z, float sy, float clip[16])
{
  const float scale[3] = {0.99f, 0.99f * sy, 0.99f};
  for (int r = 0; r < 4; r++) {
    for (int a = 0; a < 3; a++) clip[4 * a + r] = toClip[4 * a + r] * scale[a];
    clip[12 + r] = toClip[r] * x + toClip[4 + r] * y + toClip[8 + r] * z + toClip[12 + r];
  }
}

void drawBlockFloor(float x, float tt, int mode)
{
  FloorMotion motion = floorMotion(x, tt);
  FloorView view = floorView(x);
  int ig = (int)truncf(motion.g);
  useBasicProgram();
  glPushMatrix();
  glTranslatef(0, 0, 96 * view.gamma);
  glTranslatef(0, 0, -144 * view.alpha);
  glRotatef(-90 * view.beta, 1, 0, 0);
  if (tt >= 18.25f && tt < 22) glRotatef(floorTilt(tt), 1, 0, 0);
  glScalef(5, 5, 5);
  float modelview[16], projection[16], toClip[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  for (int c = 0; c < 4; c++)
    for (int r = 0; r < 4; r++) {
      float sum = 0;
      for (int k = 0; k < 4; k++) sum += projection[4 * k + r] * modelview[4 * c + k];
      toClip[4 * c + r] = sum;
    }
  // Nearest cells first, so the depth test spares the shading of the faces
  // they hide; in row and column order up to a fifth of the floor's pixels
  // were shaded twice.
  FloorCellOrder cells[FLOOR_CELLS_MAX];
  int count = floorDrawOrder(modelview, motion.g, 6 - ig, -8 - ig, cells);
  for (int c = 0; c < count; c++) {
    int i = cells[c].i, j = cells[c].j;
    int u = i + ig;
    float lift = 0, stretch = 1;
    FloorLift row;
    int lifted = floorLiftRow(mode, u, &row);
    if (lifted) {
      int first, end;
      floorColumnBand(j, &first, &end);
      lift = spectrumLevel(tt - row.timeOffset, (float)first, (float)end) / row.divisor;
      stretch = 1 + row.stretch * lift;
    }
    int rolling = u == 3 && j >= -4 && j <= 3 && motion.f != 0;
    // Cubes out of view cost a draw each and give nothing; a rolling cube
    // may roll into view, so its cell is always drawn.
    float clip[16];
    cubeClip(toClip, (float)(2 * j + 1), -4, 2 * i + 2 * motion.g, stretch, clip);
    if (!rolling && floorBoxHidden(clip)) continue;
    glPushMatrix();
    glTranslatef((float)(2 * j), -4, 2 * i + 2 * motion.g);
    glTranslatef(1, 0, 0);
    glScalef(0.99f, 0.99f, 0.99f);
    if (lifted) glScalef(1, stretch, 1);
    FloorCell cell = floorCell(motion.g, x, view, i, j, lift);
    if (rolling) {
      RollingCube cube = rollingCube(motion, &cell, i, j);
      drawRollingCube(tt, &cube, j + 4);
    }
    glColor3f(cell.colour[0], cell.colour[1], cell.colour[2]);
    druxCallMesh(cubeMesh);
    glPopMatrix();
  }
  glPopMatrix();
}
