// The scroller's invitation text: 923 characters from the font's set, no per-cent sign
// (it is used as a format string).
#pragma once

extern const char scrollerText[];
