// OBJ files through both halves of the loader with GL: druxParseOBJ, then
// druxUploadOBJ making the display lists, as resource preparation runs
// them. The first byte is read as by fuzz_obj_parse: the override (bit 0)
// and a report (bit 1). Every group with a mesh gets a display list; when
// a reported fatal ends the upload, exactly the groups before it have one.
#include <stdlib.h>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_obj.h"
#include "drux_report.h"
#include "fuzz_fatal.h"
#include "fuzz_gl.h"
#include "fuzz_obj_check.h"
#include "fuzz_modes.h"
#include "fuzz_support.h"

namespace {

struct Load {
  const char *path;
  druxReport *report;
  ObjModel *model;
};

void parse(void *context)
{
  Load *l = (Load *)context;
  l->model = druxParseOBJ(l->path, 0, l->report);
}

void upload(void *context)
{
  Load *l = (Load *)context;
  druxUploadOBJ(l->model, l->report);
}

// Lists in group order up to where the upload stopped (all of them when it
// finished), none after; then they go.
void checkAndDeleteLists(ObjModel *model, int finished)
{
  int stopped = 0;
  for (int g = 0; g < model->groupCount; g++) {
    Mesh *m = model->groups[g];
    if (fuzzSharedEntry(m)) {
      if (m->list != 0) fuzzFail("the shared empty entry got a list");
      continue;
    }
    if (m->list == 0) {
      if (finished) fuzzFail("a mesh without a list after the upload");
      stopped = 1;
      continue;
    }
    if (stopped) fuzzFail("a list after the group where the upload stopped");
    if (!glIsList(m->list)) fuzzFail("a mesh's list is not a display list");
    glDeleteLists(m->list, 1);
    m->list = 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzzOpenGL();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 1) return 0;
  int override = (data[0] & OBJ_OVERRIDE) != 0, reported = (data[0] & OBJ_REPORT) != 0;
  const char *path = fuzzWriteInput("obj", data + 1, size - 1);
  fuzzSetOverride(override);
  druxReport report{};
  Load l = {path, reported ? &report : nullptr, nullptr};
  // The parse makes no GL object, so a fatal's leftovers can go; into a
  // report the parse always ends.
  if (!fuzzRunLoader(parse, &l, reported ? FUZZ_KEEP_LEFTOVERS : FUZZ_FREE_LEFTOVERS)) {
    if (override || reported) fuzzFail("a fatal ended the parse under the override or into a report");
    fuzzSetOverride(0);
    return 0;
  }
  fuzzCheckModel(l.model, path);
  int fatals = report.fatals + report.lost;
  int finished = fuzzRunLoader(upload, &l, FUZZ_KEEP_LEFTOVERS);
  if (override ? !finished : finished == (fatals > 0)) fuzzFail("the upload ended the program, or did not, wrongly");
  checkAndDeleteLists(l.model, finished);
  druxReportFree(&report);
  fuzzFreeModel(l.model);
  fuzzSetOverride(0);
  return 0;
}
