// The demo's GLSL program table.
#pragma once
#include "drux_gl.h"

extern GLhandleARB blurProgram, ssaoProgram, ssaoCombineProgram, logoProgram, logoSolidProgram, dstruktProgram;
extern GLhandleARB basicProgram, basicTunkkiProgram, vtfProgram, vtfXplosiveProgram, downProgram, glowProgram;

void loadPrograms(void);

// One row of the table: the slot the demo draws with and what it is built
// from. Readable so the editing build can build a row again.
struct ProgramRow {
  GLhandleARB *slot;
  const char *name, *vertexPath, *fragmentPath, *prefix;
};
// The rows in loading order; their number in *count.
const ProgramRow *programRows(int *count);
