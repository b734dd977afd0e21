// Which character sits in which cell of the scroller font image (8 x 8 cells, row by row).
#pragma once

extern const unsigned char fontCharMap[64];
