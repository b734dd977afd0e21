// Platform layer: where the program runs from, and the few file-system
// operations the programs need. Paths may use '/' on every system.
// Backends: plat_path_posix.cpp and plat_path_win32.cpp.
#pragma once

// Directory of the running executable, without a trailing slash; 0 when unknown.
int platExecutableDir(char *out, int size);
// 1 when path names an existing directory.
int platIsDirectory(const char *path);
// Makes path the working directory; 1 on success.
int platChangeDirectory(const char *path);
// Creates the directory (its parent must exist); 1 when it exists afterwards.
int platMakeDirectory(const char *path);
// path made absolute against the working directory, so it still names the
// same file after a change of directory; 0 when it does not fit in size bytes.
int platAbsolutePath(const char *path, char *out, int size);
// Deletes a file; 1 on success.
int platRemoveFile(const char *path);
// Puts `from` in the place of `to` in one step: a reader sees the old file
// or the new one, never a mix. 1 on success.
int platReplaceFile(const char *from, const char *to);

// What tells one version of a file from the next: the modification time
// to the file system's precision (so two saves in one second differ where
// it keeps sub-seconds) and the size.
struct PlatFileStamp {
  long long seconds;       // since an epoch of the system's choosing
  long long nanoseconds;   // 0 .. 999999999
  long long size;          // bytes
};
// The stamp of a regular file; 0 (and *out zeroed) when there is none at
// path (missing, a directory, or out of reach).
int platFileStamp(const char *path, PlatFileStamp *out);
