// Display lists, recorded as ES buffers: a draw compiled into a list copies
// the vertices it reads from the client arrays into a buffer of the list's
// own, with its indices; calling the list draws those buffers.
#pragma once
#include "gles_es.h"

// 1 between glNewList and glEndList.
int glesListCompiling(void);
// Draws met while compiling.
void glesListRecordElements(GLenum mode, GLsizei count, GLenum type, const void *indices);
void glesListRecordArrays(GLenum mode, GLint first, GLsizei count);
void glesListsShutdown(void);
