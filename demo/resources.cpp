// Placeholder: nothing to prepare yet.
#include "resources.h"

void prepareResources(void) {}
