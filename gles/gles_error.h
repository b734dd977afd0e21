// The layer's GL error and its messages about GL it does not carry.
#pragma once
#include "gles_es.h"

// Records a GL error; the first one stays until glesGetError reads it.
void glesSetError(GLenum error);
// A path of compatibility GL the layer does not carry: one line on stderr
// per distinct text ("gles: TEXT"), and GL_INVALID_OPERATION recorded.
void glesUnsupported(const char *text);
