// The two block pictures of the rolling cubes (8 x 8 tiles of 16 x 16 entries) and their
// palettes. Tile n of shapePicture (0..22) is the letter 'A' + n; 0 means no block.
#pragma once

extern const int shapePicture[128][128];
extern const int shapePalette[256][3];
extern const int colourPicture[128][128];
extern const int colourPalette[256][3];
