// Win32 backend of plat_path.h. The ANSI calls take '/' as well as '\\', so
// the program's "data/..." paths work unchanged.
#include <windows.h>
#include <string.h>
#include "plat_path.h"

int platExecutableDir(char *out, int size)
{
  if (size < 4) return 0;
  DWORD n = GetModuleFileNameA(nullptr, out, (DWORD)size);
  // A full buffer means the name was cut (and may lack its terminator).
  if (n == 0 || n >= (DWORD)size) return 0;
  char *slash = strrchr(out, '\\');
  char *other = strrchr(out, '/');
  if (other > slash) slash = other;
  if (!slash) return 0;
  *slash = 0;
  // "C:" alone would name the drive's current directory, not its root.
  if (out[0] && out[1] == ':' && out[2] == 0) strcpy(out + 2, "\\");
  return 1;
}

int platIsDirectory(const char *path)
{
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

int platChangeDirectory(const char *path) { return SetCurrentDirectoryA(path) != 0; }

int platMakeDirectory(const char *path)
{
  if (CreateDirectoryA(path, nullptr)) return 1;
  return GetLastError() == ERROR_ALREADY_EXISTS && platIsDirectory(path);
}

int platAbsolutePath(const char *path, char *out, int size)
{
  // Also settles "\dir" and "C:dir", which depend on the current drive
  // and its directory, before the working directory changes.
  DWORD n = GetFullPathNameA(path, (DWORD)size, out, nullptr);
  return n > 0 && n < (DWORD)size;
}

int platRemoveFile(const char *path) { return DeleteFileA(path) != 0; }

int platReplaceFile(const char *from, const char *to)
{
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

int platFileStamp(const char *path, PlatFileStamp *out)
{
  *out = PlatFileStamp{};
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  // FILETIME counts 100 ns steps since 1601.
  unsigned long long ticks = ((unsigned long long)data.ftLastWriteTime.dwHighDateTime << 32) |
                             data.ftLastWriteTime.dwLowDateTime;
  out->seconds = (long long)(ticks / 10000000ull);
  out->nanoseconds = (long long)(ticks % 10000000ull) * 100;
  out->size = (long long)(((unsigned long long)data.nFileSizeHigh << 32) | data.nFileSizeLow);
  return 1;
}
