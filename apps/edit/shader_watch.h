// Shader reload for the editing build: a changed .vs or .fs of the program
// table builds every program made from it again, without ever ending the
// process; a failed build keeps the program that was running.
#pragma once

// Takes the stamp of every file of the program table (after loadPrograms).
void shaderWatchStart(void);
// At most once a second of `now` (any clock in seconds): rebuilds each
// program whose vertex or fragment file changed since its last build. A
// good build replaces the slot's program and deletes the old one; a failed
// one leaves the slot alone and prints its report to stderr, once.
void shaderWatchPoll(double now);
// The reports of the programs whose last build failed, or null when every
// last build was good. Valid until the next poll.
const char *shaderWatchReport(void);
