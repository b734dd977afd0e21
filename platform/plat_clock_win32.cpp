// Win32 backend of plat_clock.h. Peak memory is the peak working set, from
// psapi.dll (PSAPI_VERSION 1 also runs where kernel32 lacks the K32 names).
#define PSAPI_VERSION 1
#include <windows.h>
#include <psapi.h>   // GetProcessMemoryInfo
#include "plat_clock.h"

static struct {
  LARGE_INTEGER frequency;   // counts a second, read once
} state;

double platWallSeconds(void)
{
  if (!state.frequency.QuadPart && !QueryPerformanceFrequency(&state.frequency)) return 0.0;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Whole seconds and the rest apart, so large counts keep their precision.
  long long f = state.frequency.QuadPart;
  return (double)(now.QuadPart / f) + (double)(now.QuadPart % f) / (double)f;
}

static double fileTimeSeconds(const FILETIME &t)
{
  ULARGE_INTEGER v;
  v.LowPart = t.dwLowDateTime;
  v.HighPart = t.dwHighDateTime;
  return (double)v.QuadPart * 1e-7;   // 100 ns units
}

double platCpuSeconds(void)
{
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
  return fileTimeSeconds(kernel) + fileTimeSeconds(user);
}

long long platPeakMemoryBytes(void)
{
  PROCESS_MEMORY_COUNTERS counters;
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) return 0;
  return (long long)counters.PeakWorkingSetSize;
}

long long platResidentMemoryBytes(void)
{
  PROCESS_MEMORY_COUNTERS counters;
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) return 0;
  return (long long)counters.WorkingSetSize;
}
