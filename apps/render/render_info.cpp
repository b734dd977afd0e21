/*
 * Starts the show only as far as its resources, prints the sizes of what it finds to standard
 * output, and stops the show again. The figures are read from globals belonging to the running
 * show, so all the printing sits between renderStart and renderStop.
 */
#include <stdio.h>
#include "drux_core.h"   // druxLoadingCount, druxLoadingTotal
#include "render_info.h"
#include "render_session.h"
#include "show.h"
#include "resources.h"

static void printTarget(const char *name, const druxTarget *t)
{
  // A null target gets no line, so the list can be shorter than the run of calls in renderInfo.
  if (t) printf("target %-16s %5d x %-5d%s\n", name, t->width, t->height, t->colour1 ? " (2 attachments)" : "");
}

static void printMesh(const char *name, const Mesh *m)
{
  if (m) printf("mesh   %-16s %7d vertices %7d triangles\n", name, m->vertexCount, m->triangleCount);
}

int renderInfo(const RenderOptions &o)
{
  renderStart(o.width, o.height, o.aspect, 1);
  printTarget("aoTarget", aoTarget);
  printTarget("sceneTarget", sceneTarget);
  printTarget("compositeTarget", compositeTarget);
  printTarget("glowTarget", glowTarget);
  printTarget("finalTarget", finalTarget);
  printTarget("spareHalfTarget", spareHalfTarget);
  printTarget("warmupTarget", warmupTarget);
  printTarget("halfTarget1", halfTarget1);
  printTarget("halfTarget2", halfTarget2);
  printTarget("quarterTarget1", quarterTarget1);
  printTarget("quarterTarget2", quarterTarget2);
  printTarget("particleTarget", particleTarget);
  if (logoModel)
    for (int i = 0; i < logoModel->groupCount; i++) {
      char name[32];
      snprintf(name, sizeof(name), "logo group %d", i);
      printMesh(name, logoModel->groups[i]);
    }
  printMesh("sphereMesh", sphereMesh);
  printMesh("cubeMesh", cubeMesh);
  printf("particleCount %d\n", particleCount);
  // Resources are counted as the remainder: with 50 loading steps of which 8 are set-up, the line
  // shows 42 for resources.
  int setupSteps = showStartupTimes()->setupSteps;
  printf("loading steps %d (set-up %d, resources %d, bar denominator %d)\n", druxLoadingCount, setupSteps,
         druxLoadingCount - setupSteps, druxLoadingTotal);
  renderStop();
  return 0;
}
