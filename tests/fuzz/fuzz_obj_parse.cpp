// OBJ files through the reading half of the loader alone, as the loader
// thread runs it: no GL, and straight from memory (druxParseOBJData, which
// druxParseOBJ runs on the file's bytes). The first byte picks the developer
// override (bit 0) and where the messages go (bit 1: into a report, shown
// after the parse as the main thread shows it; else at once); the rest is
// the file. The model must be consistent and name its file. Without the
// override a fatal message ends the input: at once, or when the report is
// shown, exactly when the report holds one.
#include <stdlib.h>
#include "drux_core.h"
#include "drux_obj.h"
#include "drux_report.h"
#include "fuzz_fatal.h"
#include "fuzz_obj_check.h"
#include "fuzz_modes.h"
#include "fuzz_support.h"

namespace {

// The name the messages and meshes give the bytes.
const char *const NAME = "input.obj";

struct Parse {
  const uint8_t *data;
  int size;
  druxReport *report;
  ObjModel *model;
};

void parse(void *context)
{
  Parse *p = (Parse *)context;
  p->model = druxParseOBJData(NAME, p->data, p->size, 0, p->report);
}

// The marks say where each group's display list would be made: once per
// group that has a mesh of its own, in group order.
struct Show {
  druxReport *report;
  const ObjModel *model;
  int last;
};

void mark(int group, void *context)
{
  Show *s = (Show *)context;
  if (group <= s->last || group >= s->model->groupCount) fuzzFail("a mark out of group order");
  if (fuzzSharedEntry(s->model->groups[group])) fuzzFail("a mark for a group without a mesh");
  s->last = group;
}

void show(void *context)
{
  Show *s = (Show *)context;
  druxReportShow(s->report, mark, s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 1) return 0;
  int override = (data[0] & OBJ_OVERRIDE) != 0, reported = (data[0] & OBJ_REPORT) != 0;
  fuzzSetOverride(override);
  druxReport report{};
  Parse p = {data + 1, (int)size - 1, reported ? &report : nullptr, nullptr};
  // A fatal in the middle of the parse leaves its buffers, as the exit it
  // stands for would; into a report the parse always ends.
  if (!fuzzRunLoader(parse, &p, reported ? FUZZ_KEEP_LEFTOVERS : FUZZ_FREE_LEFTOVERS)) {
    if (override || reported) fuzzFail("a fatal ended the parse under the override or into a report");
    fuzzSetOverride(0);
    return 0;
  }
  fuzzCheckModel(p.model, NAME);
  if (reported) {
    int fatals = report.fatals + report.lost;
    Show s = {&report, p.model, -1};
    int shown = fuzzRunLoader(show, &s, FUZZ_KEEP_LEFTOVERS);
    if (override ? !shown : shown == (fatals > 0)) fuzzFail("showing the report ended the program, or did not, wrongly");
    druxReportFree(&report);
  }
  fuzzFreeModel(p.model);
  fuzzSetOverride(0);
  return 0;
}
