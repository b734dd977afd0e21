// quenzal: the setup dialog, then the show.
#include <stdio.h>
#include <string.h>
#include "show.h"
#include "version.h"

int main(int argc, char **argv)
{
  // Asked for the version: the answer alone, no window.
  if (argc == 2 && !strcmp(argv[1], "--version")) {
    printf("quenzal %s\n", quenzalVersion());
    return 0;
  }
  ShowConfig demo = {};
  return showRun(&demo);
}
