// The timeline's scenes and overlays.
#pragma once

// Sun sphere for sun time x; returns the flash level.
float drawSun(float x);
// Film grain multiplied over the current target.
void drawGrain(void);
// Music-driven glow quads.
void drawGradGlow(float t);
// Block floor for scene time x, demo time tt, mode 0 or 1 (music rows).
void drawBlockFloor(float x, float tt, int mode);
void drawBlockPicture(float y, float r, float g, float b, float fold, int slot);
// The scroller for scroll time x (demo time - 8.5).
void drawScroller(float x);
// The logo and its particle cloud.
void drawParticleLogo(float t, float ambient, int glowSwitch, float fade, int choice);

extern unsigned grainSeed;
extern const int pictureTileTable[8][8];
