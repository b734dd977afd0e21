// The layer build's GL: gl.h and glext.h for types, enums and the
// extension entry points' pointer types, and every GL 1.x name and GLU
// call the engine and the demo make routed to the layer. The ARB and EXT
// entry points need no route: the engine fetches them by name through
// platGetProcAddress, which answers with the layer's functions.
// Included by plat_gl.h when QUENZAL_GLES is defined.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>
#include "gles.h"

#define glAlphaFunc glesAlphaFunc
#define glBegin glesBegin
#define glBindTexture glesBindTexture
#define glBlendFunc glesBlendFunc
#define glCallList glesCallList
#define glClear glesClear
#define glClearColor glesClearColor
#define glClearDepth glesClearDepth
#define glColor3f glesColor3f
#define glColor4f glesColor4f
#define glColorMask glesColorMask
#define glColorPointer glesColorPointer
#define glCullFace glesCullFace
#define glDepthFunc glesDepthFunc
#define glDepthMask glesDepthMask
#define glDisable glesDisable
#define glDisableClientState glesDisableClientState
#define glDrawArrays glesDrawArrays
#define glDrawElements glesDrawElements
#define glEnable glesEnable
#define glEnableClientState glesEnableClientState
#define glEnd glesEnd
#define glEndList glesEndList
#define glFinish glesFinish
#define glFlush glesFlush
#define glFrontFace glesFrontFace
#define glGenLists glesGenLists
#define glGenTextures glesGenTextures
#define glGetFloatv glesGetFloatv
#define glGetIntegerv glesGetIntegerv
#define glGetString glesGetString
#define glGetTexImage glesGetTexImage
#define glHint glesHint
#define glLoadIdentity glesLoadIdentity
#define glMaterialf glesMaterialf
#define glMaterialfv glesMaterialfv
#define glMatrixMode glesMatrixMode
#define glNewList glesNewList
#define glNormalPointer glesNormalPointer
#define glOrtho glesOrtho
#define glPixelStorei glesPixelStorei
#define glPolygonMode glesPolygonMode
#define glPopAttrib glesPopAttrib
#define glPopClientAttrib glesPopClientAttrib
#define glPopMatrix glesPopMatrix
#define glPushAttrib glesPushAttrib
#define glPushClientAttrib glesPushClientAttrib
#define glPushMatrix glesPushMatrix
#define glReadBuffer glesReadBuffer
#define glReadPixels glesReadPixels
#define glRotatef glesRotatef
#define glScalef glesScalef
#define glScissor glesScissor
#define glShadeModel glesShadeModel
#define glStencilFunc glesStencilFunc
#define glStencilOp glesStencilOp
#define glTexCoord2f glesTexCoord2f
#define glTexCoordPointer glesTexCoordPointer
#define glTexEnvfv glesTexEnvfv
#define glTexEnvi glesTexEnvi
#define glTexGenfv glesTexGenfv
#define glTexGeni glesTexGeni
#define glTexImage2D glesTexImage2D
#define glTexParameteri glesTexParameteri
#define glTexSubImage2D glesTexSubImage2D
#define glTranslatef glesTranslatef
#define glVertex2f glesVertex2f
#define glVertexPointer glesVertexPointer
#define glViewport glesViewport

#define gluBuild2DMipmaps glesBuild2DMipmaps
#define gluPerspective glesPerspective
#define gluOrtho2D glesOrtho2D
#define gluLookAt glesLookAt
