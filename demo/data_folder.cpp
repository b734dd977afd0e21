/*
 * Tries the working folder, then the executable's folder and its parent, changing directory only
 * for the last two.
 */
#include <stdio.h>
#include "data_folder.h"
#include "data_paths.h"
#include "plat_path.h"

int findDataFolder(char *searched, size_t size)
{
  // Filled in first, so `searched` names a place even when the executable's folder can't be had
  // and the search ends early.
  snprintf(searched, size, "%s/ in the working folder", DATA_FOLDER);
  if (platIsDirectory(DATA_FOLDER)) return 1;
  char dir[4096];
  if (!platExecutableDir(dir, (int)sizeof(dir) - 8)) return 0;
  const char *tries[] = {"%s", "%s/.."};
  char candidate[4096 + 16];
  char data[2][sizeof(candidate) + 8];
  for (int i = 0; i < 2; i++) {
    snprintf(candidate, sizeof(candidate), tries[i], dir);
    snprintf(data[i], sizeof(data[i]), "%s/%s", candidate, DATA_FOLDER);
    if (platIsDirectory(data[i])) return platChangeDirectory(candidate);
  }
  snprintf(searched, size, "%s/ in the working folder, %s and %s", DATA_FOLDER, data[0], data[1]);
  return 0;
}
