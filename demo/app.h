// The program's lifecycle: start-up, main loop, frames, shutdown.
#pragma once

int demoMain(void);
void demoStartup(void);
void demoFrame(void);
void demoTick(void);
void demoShutdown(void);
