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
  for (int i = 6 - ig; i >= -8 - ig; i--) {
    int u = i + ig;
    for (int j = -8; j <= 7; j++) {
      glPushMatrix();
      glTranslatef((float)(2 * j), -4, 2 * i + 2 * motion.g);
      glTranslatef(1, 0, 0);
      glScalef(0.99f, 0.99f, 0.99f);
      float lift = 0;
      FloorLift row;
      if (floorLiftRow(mode, u, &row)) {
        int first, end;
        floorColumnBand(j, &first, &end);
        lift = spectrumLevel(tt - row.timeOffset, (float)first, (float)end) / row.divisor;
        glScalef(1, 1 + row.stretch * lift, 1);
      }
      FloorCell cell = floorCell(motion.g, x, view, i, j, lift);
      if (u == 3 && j >= -4 && j <= 3 && motion.f != 0) {
        RollingCube cube = rollingCube(motion, &cell, i, j);
        drawRollingCube(tt, &cube, j + 4);
      }
      glColor3f(cell.colour[0], cell.colour[1], cell.colour[2]);
      druxCallMesh(cubeMesh);
      glPopMatrix();
    }
  }
  glPopMatrix();
}
