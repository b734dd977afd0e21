// POSIX backend of plat_console.h.
#include <signal.h>
#include <string.h>
#include <unistd.h>   // isatty
#include "plat_console.h"

static struct {
  volatile sig_atomic_t interrupted;
} state;

static void onInterrupt(int) { state.interrupted = 1; }

void platCatchInterrupt(void)
{
  struct sigaction sa;
  memset(&sa, 0, sizeof(sa));
  sa.sa_handler = onInterrupt;
  sigemptyset(&sa.sa_mask);
  // Blocking calls carry on; the flag is read between frames.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
}

int platInterrupted(void) { return state.interrupted != 0; }

int platStderrIsTerminal(void) { return isatty(2); }
