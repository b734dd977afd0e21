// The system's OpenGL headers. Windows' gl.h needs two macros from
// windows.h and includes all of it (with its near, far, min and max
// macros) when they are missing, so they are given here instead.
#pragma once
#if defined(QUENZAL_GLES)
// The layer build: GL's types and enums, with the GL names the engine
// calls routed to our layer over OpenGL ES 3 (gles/).
#include "gles_route.h"
#else
#ifdef _WIN32
#ifndef APIENTRY
#define APIENTRY __stdcall
#endif
#ifndef WINGDIAPI
#define WINGDIAPI __declspec(dllimport)
#endif
#ifndef CALLBACK
#define CALLBACK __stdcall
#endif
#endif
#include <GL/gl.h>    // GL 1.x functions, types and enums
#include <GL/glu.h>   // gluPerspective, gluLookAt, gluOrtho2D, gluBuild2DMipmaps
#include <GL/glext.h> // extension enums and function-pointer types
#endif
