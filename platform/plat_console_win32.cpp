// Win32 backend of plat_console.h. The console calls its control handler
// on a thread of its own, hence the interlocked flag.
#include <windows.h>
#include "plat_console.h"

static struct {
  volatile LONG interrupted;
} state;

static BOOL WINAPI onControl(DWORD event)
{
  // Closing the console or logging off: the default handler ends us.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  InterlockedExchange(&state.interrupted, 1);
  return TRUE;
}

void platCatchInterrupt(void) { SetConsoleCtrlHandler(onControl, TRUE); }

int platInterrupted(void) { return InterlockedCompareExchange(&state.interrupted, 0, 0) != 0; }

int platStderrIsTerminal(void)
{
  // A console answers GetConsoleMode; files, pipes and NUL do not (_isatty
  // takes NUL for a terminal).
  DWORD mode;
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  return h && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}
