// Messages of work done away from the main thread, shown there later in the
// order they arose. Loader code takes a report pointer: null means "now"
// (straight to druxFatal, druxWarn and druxMalloc, as on the main thread),
// otherwise the fatal errors and warnings are recorded, the code goes on as
// it does under the developer override, and the main thread shows them
// with druxReportShow at the point the resource is created. Marks let the
// main thread do its own part of a resource between two messages.
#pragma once
#include <stddef.h>
#include <stdio.h>   // FILE

struct druxReport {
  char *entries;   // back to back: kind ('F', 'W' or 'M'), text, zero
  size_t used, size;
  int fatals;      // fatal errors recorded
  int lost;        // fatal errors that found no memory for their text
};

void druxReportFatal(druxReport *report, const char *text);
void druxReportFatalf(druxReport *report, const char *format, ...) __attribute__((format(printf, 2, 3)));
void druxReportWarnf(druxReport *report, const char *format, ...) __attribute__((format(printf, 2, 3)));
// A point in the sequence that druxReportShow hands to its callback.
void druxReportMark(druxReport *report, int value);
// malloc that reports "malloc fail" on a null result, as druxMalloc does.
void *druxReportMalloc(druxReport *report, size_t size);
// druxOpenFile, druxFileSize and druxReadFile with the same messages.
FILE *druxReportOpenFile(druxReport *report, const char *path);
int druxReportFileSize(druxReport *report, const char *path);
unsigned char *druxReportReadFile(druxReport *report, const char *path, int *size);

// Main thread only: every entry in order (druxFatal, druxWarn, or mark(value,
// context)), then the report is empty. Without the override the first fatal
// error ends the process here.
void druxReportShow(druxReport *report, void (*mark)(int value, void *context), void *context);
void druxReportFree(druxReport *report);
