// Wavefront OBJ loader: one mesh per group.
#pragma once
#include "drux_types.h"

ObjModel *druxLoadOBJ(const char *path, unsigned flags);
