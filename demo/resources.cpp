// Interim resources until the scenes land: only the warm-up target.
#include "drux_target.h"
#include "resources.h"

druxTarget *warmupTarget = nullptr;

void prepareResources(void) { warmupTarget = druxTargetCreate(64, 64, 0); }
