// Platform layer: the terminal a command-line program runs in. Backends:
// plat_console_posix.cpp and plat_console_win32.cpp.
#pragma once

// From now on Ctrl+C (SIGINT; a console's Ctrl+C or Ctrl+Break) only
// raises a flag that long jobs poll, so they can stop cleanly.
void platCatchInterrupt(void);
// 1 once Ctrl+C came after platCatchInterrupt.
int platInterrupted(void);
// 1 when standard error is a terminal (a console window on Windows).
int platStderrIsTerminal(void);
