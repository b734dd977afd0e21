// What every OBJ target asks of a parsed model, and its release.
#pragma once
#include "drux_types.h"

// The model has at least one entry; every mesh's arrays are as long as
// its counts say and its indices stay inside them; every mesh read from
// the file names it (`path`, shorter than a mesh's record); no mesh has a
// display list yet.
void fuzzCheckModel(const ObjModel *model, const char *path);
// The loader's shared entry for groups without data (and for the model of
// a failed allocation), which is not the caller's to free.
bool fuzzSharedEntry(const void *p);
// Frees the model and its meshes' arrays (the program never frees one; the
// fuzzer parses thousands). Display lists are the caller's.
void fuzzFreeModel(ObjModel *model);
