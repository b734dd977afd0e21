// The sun's numbers for sun time x (demo time - 4.25), apart from drawing.
#pragma once

struct SunShape {
  int drawn;        // 1 before x = 2.25, when the sphere is still drawn
  float colour[3];
  float height;     // y of the sphere's centre
  float radius;     // S
  float level;      // the flash level returned to the timeline
};

SunShape sunShape(float x);
