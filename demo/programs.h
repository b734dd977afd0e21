// The demo's GLSL program table.
#pragma once
#include "drux_gl.h"

extern GLhandleARB blurProgram, ssaoProgram, ssaoCombineProgram, logoProgram, logoSolidProgram, dstruktProgram;
extern GLhandleARB basicProgram, basicTunkkiProgram, vtfProgram, vtfXplosiveProgram, downProgram, glowProgram;

void loadPrograms(void);
