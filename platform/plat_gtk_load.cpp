// Loads the GTK module (plat_gtk_module.h) at run time. A system without
// GTK makes dlopen fail: that is no error, the callers fall back.
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include "plat_gtk_module.h"
#include "plat_path.h"

static const PlatGtkModule *loadModule(void)
{
  if (getenv("QUENZAL_NO_GTK")) return nullptr;
  char dir[4096];
  if (!platExecutableDir(dir, (int)sizeof(dir))) return nullptr;
  // lib/ beside the program; or one folder up, for the tests' programs in
  // a folder of their own inside the build.
  const char *const places[] = {"%s/lib/%s", "%s/../lib/%s"};
  for (const char *place : places) {
    char path[sizeof(dir) + 64];
    snprintf(path, sizeof(path), place, dir, PLAT_GTK_MODULE_FILE);
    void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) continue;
    PlatGtkModuleEntry entry = (PlatGtkModuleEntry)dlsym(handle, PLAT_GTK_MODULE_ENTRY);
    const PlatGtkModule *module = entry ? entry() : nullptr;
    if (module && module->version == PLAT_GTK_MODULE_VERSION) return module;
    dlclose(handle);
  }
  return nullptr;
}

const PlatGtkModule *platGtkLoad(void)
{
  // GTK stays loaded once it is: its libraries cannot be unloaded safely.
  static int tried = 0;
  static const PlatGtkModule *module = nullptr;
  if (!tried) {
    tried = 1;
    module = loadModule();
  }
  return module;
}
