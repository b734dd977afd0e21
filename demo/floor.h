// The block floor's and block pictures' arithmetic, apart from drawing.
#pragma once

// Scroll g (rows of cubes), phase f (0 none, 1 rolling, 2 flying off) and
// lift h of the rolling cubes, for scene time x and demo time tt.
struct FloorMotion { float g; int f; float h; };
FloorMotion floorMotion(float x, float tt);

// View envelopes: the floor moves away (alpha, gamma) and turns to a view
// from above (beta) while they are 1.
struct FloorView { float alpha, beta, gamma; };
FloorView floorView(float x);

// Tilt of the floor about x in degrees, 0 outside [18.25, 22).
float floorTilt(float tt);

// Music rows: for mode 1 and rows u = -1 .. -5, the time offset of the
// spectrum lookup, the divisor of its level and the cube's stretch factor.
struct FloorLift { float timeOffset, divisor, stretch; };
int floorLiftRow(int mode, int u, FloorLift *lift);
// Spectrum bins [*first, *end) of column j (-8 .. 7).
void floorColumnBand(int j, int *first, int *end);

// Colours of the cell at row i, column j with music lift G: its own colour
// and the other colour of the checkerboard; v is the cell's brightness V.
struct FloorCell { float colour[3], other[3], v; };
FloorCell floorCell(float g, float x, FloorView view, int i, int j, float G);

// The floor's cells nearest the eye first, so the depth test spares the
// shading of what they cover. Cell (i, j) has its middle at (2 j + 1, -4,
// 2 i + 2 g) under `modelview` (column-major, as GL gives it); rows i run
// from first down to last, columns j from -8 to 7. Fills cells[] (room for
// FLOOR_CELLS_MAX) and returns the count.
struct FloorCellOrder { float distance; int i, j; };
constexpr int FLOOR_CELLS_MAX = 15 * 16;
int floorDrawOrder(const float modelview[16], float g, int first, int last, FloorCellOrder *cells);

// Whether the box [-1, 1]^3 under `clip` (projection times model-view,
// column-major) lies wholly outside one side of the view volume: then it
// gives no pixel and its draw can be left out.
int floorBoxHidden(const float clip[16]);

// The rolling cube on a cell in phase f != 0: its colour, quarter-turn roll
// Y (0 to 1) and shift Z along the floor.
struct RollingCube { float colour[3], roll, shift; };
RollingCube rollingCube(FloorMotion motion, const FloorCell *cell, int i, int j);

// Tile number of picture time y for slot 0 .. 7, or -1 when nothing is drawn.
int pictureTile(float y, int slot);
// Rise and fall of the picture within each half unit.
float pictureEnvelope(float y);
// Spectrum bins [*first, *end) of row rho of a tile in tile row R; the end
// wraps at 512, and a wrapped band reads as level 0.
void pictureRowBand(int tileRow, int rho, int *first, int *end);
// One block of a picture at picture row i, column j: envelope e, band level
// eb, shape colour (0 to 1), colour-picture colour, the cube's base colour and
// the face's fold. pop is W; the block is stretched by 10 W^3 along z.
struct PictureBlock { float colour[3], pop; };
PictureBlock pictureBlock(float y, int i, int j, float e, float eb, const float shape[3], const float tint[3],
                          const float base[3], float fold);
