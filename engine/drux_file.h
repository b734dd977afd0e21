// Whole-file helpers used by the OBJ, shader and image loaders.
#pragma once
#include <stdio.h>

// Reads the whole file into a druxMalloc'ed buffer (no terminating zero).
// The size actually read is stored in *size when size is not null; callers
// bound their reads by it. Fatal "error opening file: %s" when unreadable.
unsigned char *druxReadFile(const char *path, int *size = nullptr);
// Size of the file in bytes; fatal when it cannot be opened.
int druxFileSize(const char *path);
// The file opened for binary reading; fatal when it cannot be opened.
FILE *druxOpenFile(const char *path);
