// Full-screen post-processing passes.
#pragma once
#include "drux_types.h"

void postSsao(druxTarget *scene, const Texture *noise, float seed, float ballSize, float darken);
void postSsaoCombine(druxTarget *scene, druxTarget *occlusion);
void postDown(druxTarget *source, float minus, float mult);
void postBlur(druxTarget *source, druxTarget *scratch, float scale, int radius, float minus);
void postDstrukt(druxTarget *source, float blockpow, float sinpow, float linepow, float colorsep, float time);
