// OpenGL ES 3.0 for the layer's own sources, with the desktop enums the
// layer handles. The engine's sources never include this (they see gl.h).
#pragma once
#include <GLES3/gl3.h>
#include "gles_enums.h"
#include "gles.h"
