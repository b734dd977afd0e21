// The programs' version ("1.2-3-gabc1234", "unknown" ...), taken from the
// source tree when the program was built (cmake/version.cmake).
#pragma once

const char *quenzalVersion(void);
