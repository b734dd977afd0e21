// quenzal: the setup dialog, then the show.
#include "show.h"

int main(void)
{
  ShowConfig demo = {};
  return showRun(&demo);
}
