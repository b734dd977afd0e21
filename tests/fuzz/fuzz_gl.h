// The GL context of the targets that make GL objects.
#pragma once

// A headless 64 x 36 GL context with every entry point; aborts when none
// can be made, since such a run would prove nothing. The loading bar is
// switched off: it only draws and swaps.
void fuzzOpenGL(void);
