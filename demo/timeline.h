// The demo's script: one frame for demo time t and music row `row`.
#pragma once

void demoTimeline(float t, double row);

// When set, called after each stage of the frame with the stage's name, so
// a tool can finish GL there and time the stages; null in a normal frame.
extern void (*demoStageMark)(const char *stage);
