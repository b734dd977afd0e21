// Set-up and tear-down of the layer's modules that have no header of
// their own, and the attribute stacks' depths for queries.
#pragma once

void glesImmediateInit(void);
void glesImmediateShutdown(void);
void glesAttribReset(void);
int glesAttribDepth(void);
int glesClientAttribDepth(void);
// The screen's size, first given: the initial viewport and scissor box.
void glesScreenKnown(int width, int height);
