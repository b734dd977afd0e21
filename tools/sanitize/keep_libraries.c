/* Preloaded into sanitizer runs: dlclose leaves every library mapped.
   SDL unloads libGL when its window goes, and with it Mesa's libglapi,
   libEGL_mesa and swrast_dri; memory that only their own data pointed to
   would then be reported as leaked, from "<unknown module>" frames that no
   suppression can name. Kept mapped, their memory stays reachable and any
   real leak of theirs still has symbolised frames. */
#define _GNU_SOURCE
#include <dlfcn.h>

int dlclose(void *handle)
{
  (void)handle;
  return 0;
}
