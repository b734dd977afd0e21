// Everything the demo draws with, created once before the music starts.
#pragma once

void prepareResources(void);
