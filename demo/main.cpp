// quenzal: entry point.
#include "app.h"

int main(void) { return demoMain(); }
