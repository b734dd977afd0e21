// The timeline's scenes and overlays.
#pragma once
#include "post.h"  // CompositeOverlays

// Sun sphere for sun time x; returns the flash level.
float drawSun(float x);
// The film grain (one step of its own random sequence) and the
// music-driven glow gradients of demo time t, for the combine pass.
CompositeOverlays compositeOverlays(float t);
// Block floor for scene time x, demo time tt, mode 0 or 1 (music rows).
void drawBlockFloor(float x, float tt, int mode);
void drawBlockPicture(float y, float r, float g, float b, float fold, int slot);
// The scroller for scroll time x (demo time - 8.5).
void drawScroller(float x);
// The logo, with the program the caller has in use (glowSwitch 1 sets its
// glow and ambient brightness), and its particle cloud, drawn while the
// fade lies between 0 and 1 (choice: the explosion instead of the gathering).
void drawLogo(float t, float ambient, int glowSwitch);
void drawParticles(float t, float fade, int choice);

extern unsigned grainSeed;
extern const int pictureTileTable[8][8];
