// Wavefront OBJ loader: one mesh per group.
#pragma once
#include "drux_types.h"

// Loaded in two halves, so the reading can run on a loader thread:
// druxParseOBJ (no GL) makes every group's mesh record, centre and normals;
// its messages go to `report` with a mark for each finished group (null:
// shown at once). Then on the main thread druxUploadOBJ shows the report's
// messages and makes each group's display list (one loading step each)
// where its mark is; with a null report it makes them all, in group order.
struct druxReport;
ObjModel *druxParseOBJ(const char *path, unsigned flags, druxReport *report);
// The parse of a file's bytes already in memory (`size` of them at `data`),
// which druxParseOBJ reads; `path` names them in messages and meshes.
ObjModel *druxParseOBJData(const char *path, const unsigned char *data, int size, unsigned flags,
                           druxReport *report);
void druxUploadOBJ(ObjModel *model, druxReport *report);
