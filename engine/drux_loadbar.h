// The loading progress bar: one step drawn and shown per resource created.
#pragma once

// One step: the bar at druxLoadingCount of druxLoadingTotal, swapped onto
// the screen; nothing once loading is done. Resource creators call it.
void druxLoadingStep(void);
