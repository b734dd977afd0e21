// Start-up measurement: with QUENZAL_LOAD_TRACE set in the environment,
// resource preparation prints the time since its start and the resident
// memory after every loading step, on standard error.
#pragma once

// Installs the loading hook when the switch is set; marks the start.
void loadTraceStart(void);
// A named point outside the bar's steps (e.g. the programs compiled).
void loadTraceMark(const char *what);
