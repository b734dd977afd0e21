// Deferred fatal errors and warnings: a growing text of entries, replayed
// through the engine's own boxes on the main thread.
#include <limits.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include "drux_core.h"
#include "drux_file.h"
#include "drux_report.h"

// Collects messages in one growing buffer, each as a kind letter, its text and a zero, so work
// done elsewhere can have them shown later in order. The recording calls all end in append, while
// the file and memory helpers add a fatal entry when they fail and still return something the
// caller can test. With a null report the message and helper functions act at once through the
// engine's own calls; marks, showing and freeing need a real report. druxReportShow replays and
// empties the buffer, and druxReportFree releases it.
static void append(druxReport *r, char kind, const char *text)
{
  if (kind == 'F') r->fatals++;
  size_t length = strlen(text);
  // Two bytes beyond the text hold the kind and the final zero, so "abc" takes 5.
  size_t needed = r->used + length + 2;
  if (needed > r->size) {
    // Doubling keeps appends cheap: with 250 bytes used, a text of 20 needs 272 and the buffer
    // goes from 256 to 512.
    size_t grown = r->size < 256 ? 256 : r->size;
    while (grown < needed) grown *= 2;
    char *bigger = (char *)realloc(r->entries, grown);
    if (!bigger) {
      // The old buffer is still valid here and keeps its entries. A warning or mark is dropped
      // without a trace, but a fatal error stays counted in fatals too.
      r->lost += kind == 'F';   // shown as "malloc fail" after the rest
      return;
    }
    r->entries = bigger;
    r->size = grown;
  }
  r->entries[r->used] = kind;
  memcpy(r->entries + r->used + 1, text, length + 1);
  r->used += length + 2;
}

static void appendv(druxReport *r, char kind, const char *format, va_list args)
{
  char text[8000];   // the size of druxFatalf's own buffer
  vsnprintf(text, sizeof(text), format, args);
  append(r, kind, text);
}

void druxReportFatal(druxReport *report, const char *text)
{
  if (report)
    append(report, 'F', text);
  else
    druxFatal(text);
}

// Recorded for later, or shown at once without a report.
static void reportv(druxReport *report, char kind, void (*show)(const char *), const char *format, va_list args)
{
  if (report) {
    appendv(report, kind, format, args);
  } else {
    char text[8000];
    vsnprintf(text, sizeof(text), format, args);
    show(text);
  }
}

void druxReportFatalf(druxReport *report, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  reportv(report, 'F', druxFatal, format, args);
  va_end(args);
}

void druxReportWarnf(druxReport *report, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  reportv(report, 'W', druxWarn, format, args);
  va_end(args);
}

void druxReportMark(druxReport *report, int value)
{
  char text[16];
  snprintf(text, sizeof(text), "%d", value);
  append(report, 'M', text);
}

void *druxReportMalloc(druxReport *report, size_t size)
{
  if (!report) return druxMalloc(size);
  // malloc(0) may return null, so one byte is asked for and null can only mean failure.
  void *p = malloc(size ? size : 1);
  if (!p) append(report, 'F', "malloc fail");
  return p;
}

FILE *druxReportOpenFile(druxReport *report, const char *path)
{
  if (!report) return druxOpenFile(path);
  FILE *f = fopen(path, "rb");
  if (!f) druxReportFatalf(report, "error opening file: %s", path);
  return f;
}

// As drux_file.cpp: sizes beyond 2 GiB are refused so they fit an int.
static int openFileSize(druxReport *report, FILE *f, const char *path)
{
  if (fseek(f, 0, SEEK_END) != 0) {
    druxReportFatalf(report, "error reading file: %s", path);
    return 0;
  }
  long end = ftell(f);
  if (end < 0 || end > INT_MAX) {
    druxReportFatalf(report, "file too large: %s", path);
    return 0;
  }
  return (int)end;
}

int druxReportFileSize(druxReport *report, const char *path)
{
  if (!report) return druxFileSize(path);
  FILE *f = druxReportOpenFile(report, path);
  if (!f) return 0;
  int size = openFileSize(report, f, path);
  fclose(f);
  return size;
}

unsigned char *druxReportReadFile(druxReport *report, const char *path, int *size)
{
  if (!report) return druxReadFile(path, size);
  if (size) *size = 0;
  FILE *f = druxReportOpenFile(report, path);
  // A file that won't open yields a one-byte block and size 0, so null is left to mean that memory
  // ran out.
  if (!f) return (unsigned char *)druxReportMalloc(report, 1);
  int length = openFileSize(report, f, path);
  unsigned char *data = (unsigned char *)druxReportMalloc(report, (size_t)length);
  if (!data) {
    fclose(f);
    return nullptr;
  }
  // Measuring the size left the position at the end of the file.
  fseek(f, 0, SEEK_SET);
  size_t got = fread(data, 1, (size_t)length, f);
  fclose(f);
  if (size) *size = (int)got;
  return data;
}

void druxReportShow(druxReport *report, void (*mark)(int value, void *context), void *context)
{
  size_t at = 0;
  while (at < report->used) {
    char kind = report->entries[at];
    const char *text = report->entries + at + 1;
    at += strlen(text) + 2;
    if (kind == 'F')
      druxFatal(text);
    else if (kind == 'W')
      druxWarn(text);
    else if (mark)
      mark(atoi(text), context);
  }
  // Kept aside because the report is emptied before this last box; the buffer itself stays for
  // reuse.
  int lost = report->lost;
  report->used = 0;
  report->fatals = report->lost = 0;
  if (lost) druxFatal("malloc fail");
}

void druxReportFree(druxReport *report)
{
  free(report->entries);
  *report = druxReport{};
}
