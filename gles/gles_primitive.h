// GL primitives in ES terms: ES draws the same modes except GL_QUADS and
// GL_POLYGON, which become triangle lists.
#pragma once
#include "gles_es.h"

// 1 for the modes the layer carries.
int glesPrimitiveValid(GLenum mode);
// The ES mode that draws a GL mode (GL_TRIANGLES for quads and polygons).
GLenum glesPrimitiveMode(GLenum mode);
// 1 when the mode is drawn through glesPrimitiveTriangles.
int glesPrimitiveSplit(GLenum mode);
// How many vertices the triangles of a quad or polygon primitive of
// `count` vertices take.
int glesPrimitiveTriangleCount(GLenum mode, int count);
// Their vertex numbers (0-based), in the order Mesa's desktop path splits
// them: a quad v0..v3 as (v0, v1, v3) and (v1, v2, v3), a polygon as a fan
// from v0. out holds glesPrimitiveTriangleCount entries.
void glesPrimitiveTriangles(GLenum mode, int count, int *out);
