#include "version.h"
#include "quenzal_version.h"   // generated at build time

const char *quenzalVersion(void) { return QUENZAL_VERSION; }
