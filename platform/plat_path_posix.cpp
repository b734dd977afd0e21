// POSIX backend of plat_path.h (Linux: /proc/self/exe).
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include "plat_path.h"

int platExecutableDir(char *out, int size)
{
  if (size < 2) return 0;
  // readlink adds no terminator, so one byte is held back for it.
  ssize_t n = readlink("/proc/self/exe", out, (size_t)size - 1);
  if (n <= 0) return 0;
  out[n] = 0;
  char *slash = strrchr(out, '/');
  if (!slash) return 0;
  *slash = 0;
  // For "/prog" the cut leaves an empty string; the root keeps its slash.
  if (out[0] == 0) strcpy(out, "/");
  return 1;
}

int platIsDirectory(const char *path)
{
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int platChangeDirectory(const char *path) { return chdir(path) == 0; }

int platMakeDirectory(const char *path)
{
  if (mkdir(path, 0777) == 0) return 1;
  // EEXIST also comes up when a plain file has the name, hence the second check.
  return errno == EEXIST && platIsDirectory(path);
}

int platAbsolutePath(const char *path, char *out, int size)
{
  char cwd[4096];
  int n;
  if (path[0] == '/' || !getcwd(cwd, sizeof(cwd)))
    n = snprintf(out, (size_t)size, "%s", path);
  else
    n = snprintf(out, (size_t)size, "%s/%s", cwd, path);
  // snprintf returns the length needed without the terminator, so n == size is already cut: "/a/b"
  // needs size 5.
  return n >= 0 && n < size;
}

int platRemoveFile(const char *path) { return unlink(path) == 0; }

// rename swaps the name atomically, but fails when the two paths are on different file systems.
int platReplaceFile(const char *from, const char *to) { return rename(from, to) == 0; }

int platFileStamp(const char *path, PlatFileStamp *out)
{
  *out = PlatFileStamp{};
  struct stat st;
  // stat follows symbolic links, so a link to a file gives the target's stamp.
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  out->seconds = (long long)st.st_mtim.tv_sec;
  out->nanoseconds = (long long)st.st_mtim.tv_nsec;
  out->size = (long long)st.st_size;
  return 1;
}
