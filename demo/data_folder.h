// Finding the folder that holds data/.
#pragma once
#include <stddef.h>

// Room for the list of places looked at.
constexpr int DATA_FOLDER_SEARCHED_SIZE = 2 * 4096 + 128;
// Makes the folder holding data/ the working one: the current one, the
// program's own, or the one above it (build/quenzal in a checkout). 0 when
// none has it; `searched` then says where it looked.
int findDataFolder(char *searched, size_t size);
