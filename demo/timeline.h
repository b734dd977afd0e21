// The demo's script: one frame for demo time t and music row r.
#pragma once

void demoTimeline(float t, double r);
