// The program table: twelve GLSL programs from data/, three of them variants
// of another program's files selected by a define on their first line.
#include "drux_shader.h"  // druxLoadProgram
#include "programs.h"

// As globals these start at zero, and program 0 means fixed function in GL, so nothing may draw
// with them before loadPrograms has run.
GLhandleARB blurProgram, ssaoProgram, ssaoCombineProgram, logoProgram, logoSolidProgram, dstruktProgram;
GLhandleARB basicProgram, basicTunkkiProgram, vtfProgram, vtfXplosiveProgram, downProgram, glowProgram;

// Each row holds the address of a handle, so the table stays constant while loadPrograms writes
// through it. The name is no key: both rows built from basicmrt carry the same one and differ only
// in slot and prefix.
static const ProgramRow programTable[] = {
  {&blurProgram, "blur", "data/blur.vs", "data/blur.fs", ""},
  {&ssaoProgram, "ssao", "data/ssao.vs", "data/ssao.fs", ""},
  {&ssaoCombineProgram, "ssaocombine", "data/ssaocombine.vs", "data/ssaocombine2.fs", ""},
  {&logoProgram, "logoshader", "data/logoshader.vs", "data/logoshader.fs", ""},
  {&logoSolidProgram, "logoshader2", "data/logoshader.vs", "data/logoshader.fs", "#define SOLID"},
  {&dstruktProgram, "dstrukt", "data/dstrukt.vs", "data/dstrukt.fs", ""},
  {&basicProgram, "basicmrt", "data/basicmrt.vs", "data/basicmrt.fs", ""},
  {&basicTunkkiProgram, "basicmrt", "data/basicmrt.vs", "data/basicmrt.fs", "#define TUNKKI"},
  {&vtfProgram, "vtfssao", "data/vtfssao.vs", "data/vtfssao.fs", ""},
  {&vtfXplosiveProgram, "vtfssao2", "data/vtfssao.vs", "data/vtfssao.fs", "#define XPLOSIVE"},
  {&downProgram, "down", "data/down.vs", "data/down.fs", ""},
  {&glowProgram, "glow", "data/glow.vs", "data/glow.fs", ""},
};

void loadPrograms(void)
{
  // The result goes through the slot, so passes that read the globals need no lookup in the table.
  for (const ProgramRow &row : programTable)
    *row.slot = druxLoadProgram(row.name, row.vertexPath, row.fragmentPath, row.prefix);
}

const ProgramRow *programRows(int *count)
{
  *count = (int)(sizeof(programTable) / sizeof(programTable[0]));
  // Points at the static table itself, which lives as long as the program; the caller must not
  // free it.
  return programTable;
}
