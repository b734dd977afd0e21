// Engine-wide services: fatal errors and warnings, checked allocation, the
// loading bar's bookkeeping and the quit counter. Any module may call these;
// they call nothing of the engine above them (the module that owns the
// window registers what a fatal error must close).
#pragma once
#include <setjmp.h>
#include <stddef.h>
#include "drux_types.h"

extern int druxQuit;          // quit requests so far; non-zero ends the main loop
extern int druxLoadingDone;   // set after the pause; the bar draws no more
extern int druxLoadingCount;  // steps drawn so far
// Steps of the engine's set-up: the two console textures and the white one.
constexpr int DRUX_SETUP_LOADING_STEPS = 3;
// The bar's denominator: the steps the program will make, set-up included,
// declared by the program before its set-up (the engine's set-up alone
// until then).
extern int druxLoadingTotal;
extern const druxColor druxBlack;

// True when the developer override "FUCK_DRUX" is set in the environment.
int druxOverride(void);

// Error box, then (without the override) the registered clean-up (the
// window closed, the display restored) and exit with code 1. Returns only
// under the override.
void druxFatal(const char *text);
// What a fatal error runs before the process ends; the last one set holds.
void druxOnFatalExit(void (*cleanUp)(void));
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

// Called on the main thread after each step of the bar is drawn
// (druxLoadingStep, drux_loadbar.h), with the count so far; null unless a
// measurement or a test watches the loading.
extern void (*druxLoadingHook)(int count);

// Exit code of a fatal error.
constexpr int DRUX_FATAL_EXIT_CODE = 1;
