// Wavefront OBJ loader: one mesh per group.
#pragma once
#include "drux_types.h"

ObjModel *druxLoadOBJ(const char *path, unsigned flags);

// druxLoadOBJ in two halves, so the reading can run on a loader thread:
// druxParseOBJ makes every group's mesh record, centre and normals, with
// its messages and a mark for each finished group in `report`; then the
// main thread's druxUploadOBJ shows the messages and makes each group's
// display list (one loading step each) where its mark is. With a null
// report druxParseOBJ is druxLoadOBJ.
struct druxReport;
ObjModel *druxParseOBJ(const char *path, unsigned flags, druxReport *report);
void druxUploadOBJ(ObjModel *model, druxReport *report);
