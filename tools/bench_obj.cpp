// Peak memory of loading a logo-sized OBJ file (about 1 MB): a wrapped grid
// with texture coordinates, normals and a texture seam, written to /tmp.
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <math.h>
#include <malloc.h>
#include <string.h>
#include "drux_core.h"
#include "drux_file.h"
#include "drux_obj.h"
#include "gl_context.h"

static long peakKiB(void)
{
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;   // KiB on Linux
}

// Live heap bytes and their peak, counted by wrapping the allocator, so the
// heap part of the figure can be told apart from GL's own mappings.
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void __libc_free(void *);
static long long liveBytes = 0, peakBytes = 0;
static void track(long long delta)
{
  liveBytes += delta;
  if (liveBytes > peakBytes) peakBytes = liveBytes;
}
extern "C" void *malloc(size_t size)
{
  void *p = __libc_malloc(size);
  if (p) track((long long)malloc_usable_size(p));
  return p;
}
extern "C" void *calloc(size_t n, size_t size)
{
  void *p = __libc_calloc(n, size);
  if (p) track((long long)malloc_usable_size(p));
  return p;
}
extern "C" void *realloc(void *old, size_t size)
{
  long long was = old ? (long long)malloc_usable_size(old) : 0;
  void *p = __libc_realloc(old, size);
  if (p) track((long long)malloc_usable_size(p) - was);
  else if (!size) track(-was);
  return p;
}
extern "C" void free(void *p)
{
  if (p) track(-(long long)malloc_usable_size(p));
  __libc_free(p);
}

static void writeFixture(const char *path, int columns, int rows)
{
  FILE *f = fopen(path, "wb");
  fprintf(f, "# wrapped grid\ng logo\n");
  for (int r = 0; r <= rows; r++)
    for (int c = 0; c < columns; c++) {
      double a = 2 * M_PI * c / columns;
      fprintf(f, "v %.6f %.6f %.6f\n", cos(a), r * 0.05, sin(a));
    }
  // One more column of texture coordinates: the last face column wraps to
  // position column 0 with u = 1, which makes seam vertices.
  for (int r = 0; r <= rows; r++)
    for (int c = 0; c <= columns; c++) fprintf(f, "vt %.6f %.6f\n", (double)c / columns, (double)r / rows);
  for (int c = 0; c < columns; c++) {
    double a = 2 * M_PI * c / columns;
    fprintf(f, "vn %.6f 0 %.6f\n", cos(a), sin(a));
  }
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < columns; c++) {
      int c1 = (c + 1) % columns;
      int p00 = r * columns + c + 1, p01 = r * columns + c1 + 1;
      int p10 = (r + 1) * columns + c + 1, p11 = (r + 1) * columns + c1 + 1;
      int t00 = r * (columns + 1) + c + 1, t01 = t00 + 1, t10 = t00 + columns + 1, t11 = t10 + 1;
      int n0 = c + 1, n1 = c1 + 1;
      fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", p00, t00, n0, p10, t10, n0, p11, t11, n1);
      fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", p00, t00, n0, p11, t11, n1, p01, t01, n1);
    }
  fclose(f);
}

int main(void)
{
  if (!testOpenGL(64, 36)) {
    fprintf(stderr, "no GL context\n");
    return 1;
  }
  char path[] = "/tmp/quenzal-bench-XXXXXX.obj";
  int fd = mkstemps(path, 4);
  if (fd < 0) return 1;
  close(fd);
  writeFixture(path, 96, 80);
  int size = druxFileSize(path);
  druxLoadingStep();   // the first swap allocates the window's buffers; keep it out of the figure
  long before = peakKiB();
  long long heapBefore = liveBytes;
  peakBytes = liveBytes;
  struct timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  ObjModel *model = druxParseOBJ(path, 0, nullptr);
  druxUploadOBJ(model, nullptr);
  clock_gettime(CLOCK_MONOTONIC, &t1);
  long after = peakKiB();
  long long heapPeak = peakBytes - heapBefore, heapKept = liveBytes - heapBefore;
  const Mesh *m = model->groups[0];
  printf("OBJ file: %d bytes, %d vertices, %d triangles, %d seam pairs\n", size, m->vertexCount,
         m->triangleCount, m->seamPairCount);
  printf("peak RSS before load (GL context up): %ld KiB\n", before);
  printf("peak RSS after load:                  %ld KiB\n", after);
  printf("growth of the peak during the load:   %ld KiB\n", after - before);
  printf("peak heap growth during the load:     %lld KiB (%lld KiB still held by the model and GL)\n",
         heapPeak / 1024, heapKept / 1024);
  printf("load time: %.1f ms\n", (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6);
  unlink(path);
  return 0;
}
