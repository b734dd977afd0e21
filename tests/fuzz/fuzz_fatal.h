// Loader calls as the program makes them, with the developer override on or
// off. Without it a fatal message ends the program; here druxFatalJump
// brings it back to the caller, so the next input can go on.
#pragma once

// What a fatal leaves behind: kept (the caller still holds and frees it,
// or no fatal can end the call: a loader with a report never stops in the
// middle), or freed as the program's exit would (every allocation the call
// made on this thread and still held; tracking them costs time on every
// allocation). Freeing is only for calls that make no GL object and hold no
// open FILE when a fatal comes.
enum FuzzLeftovers { FUZZ_KEEP_LEFTOVERS, FUZZ_FREE_LEFTOVERS };

// Runs call(context); 1 when it returned, 0 when a fatal message ended it
// (never with the override on, where every fatal returns).
int fuzzRunLoader(void (*call)(void *context), void *context, FuzzLeftovers leftovers);
