// The program's lifecycle: start-up, main loop, frames, shutdown.
#pragma once

int demoMain(void);
// Makes the directory holding data/ the working one: the current one, next
// to the executable, or one above it. 0 when none has it.
int demoFindData(void);
void demoStartup(void);
// One frame of the timeline at time 0 into the warm-up target.
void demoWarmUp(void);
// Messages and frames until a quit request; then shuts down and returns 0.
int demoLoop(void);
// One turn of that loop: a waiting message (then the transport keys) or,
// with none waiting, one frame. 1 when it was a message.
int demoLoopTurn(void);
void demoFrame(void);
void demoTick(void);
void demoShutdown(void);
