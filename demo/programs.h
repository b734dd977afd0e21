// The demo's GLSL program table.
#pragma once
#include "drux_gl.h"

extern GLhandleARB blurProgram, ssaoProgram, ssaoCombineProgram, logoProgram, dstruktProgram;
extern GLhandleARB basicProgram, basicTunkkiProgram, vtfProgram, vtfXplosiveProgram, downProgram;

void loadPrograms(void);
