// Engine-wide services: fatal errors and warnings, checked allocation, the
// loading progress bar and the quit counter. Any module may call these.
#pragma once
#include <setjmp.h>
#include <stddef.h>
#include "drux_types.h"

// Steps of the loading bar: 3 at set-up, 26 in resource preparation.
constexpr int DRUX_LOADING_STEPS = 29;

extern int druxQuit;          // quit requests so far; non-zero ends the main loop
extern int druxLoadingDone;   // set after the pause; the bar draws no more
extern int druxLoadingCount;  // steps drawn so far
extern const druxColor druxBlack;

// True when the developer override "FUCK_DRUX" is set in the environment.
int druxOverride(void);

// Error box, then (without the override) close the window, restore the
// display and exit with code 1. Returns only under the override.
void druxFatal(const char *text);
// Fuzzing harnesses set this so that a fatal error without the override
// longjmps here (window and display untouched) instead of ending the
// process; they get the next input in the same process. Null in the program.
extern jmp_buf *druxFatalJump;
void druxFatalf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Warning box; always returns.
void druxWarn(const char *text);
void druxWarnf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// malloc that ends the process with "malloc fail" on a null result
// (returns null only under the override).
void *druxMalloc(size_t size);

// One step of the loading progress bar (nothing once loading is done).
void druxLoadingStep(void);
// Called on the main thread after each step is drawn, with the count so
// far; null unless a measurement or a test watches the loading.
extern void (*druxLoadingHook)(int count);

// Exit code of a fatal error.
constexpr int DRUX_FATAL_EXIT_CODE = 1;
