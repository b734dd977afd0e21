// Platform layer: where the program runs from.
#pragma once

// Directory of the running executable, without a trailing slash; 0 when unknown.
int platExecutableDir(char *out, int size);
// 1 when path names an existing directory.
int platIsDirectory(const char *path);
// Makes path the working directory; 1 on success.
int platChangeDirectory(const char *path);
