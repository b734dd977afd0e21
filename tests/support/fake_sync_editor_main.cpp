// fake-sync-editor PORTFILE SECONDS: the Wine test's sync editor. Listens
// on 127.0.0.1 at a free port (written to PORTFILE), takes the demo's
// greeting and track requests, sends keys and a save, waits for a row while
// playing; exit 0 when all went as the protocol says, 1 with the reason.
#include <stdio.h>
#include <stdlib.h>
#include "fake_sync_editor.h"

int main(int argc, char **argv)
{
  if (argc != 3) {
    fprintf(stderr, "usage: fake-sync-editor PORTFILE SECONDS\n");
    return 2;
  }
  double seconds = atof(argv[2]);
  FakeSyncEditor editor;
  FILE *f = fopen(argv[1], "w");
  if (!editor.port || !f) {
    fprintf(stderr, "no listening port\n");
    return 1;
  }
  fprintf(f, "%d", editor.port);
  fclose(f);
  if (!editor.accept(seconds)) {
    fprintf(stderr, "nobody connected\n");
    return 1;
  }
  std::string why = editor.greet(seconds);
  if (!why.empty()) {
    fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  // Types 1, 0 and 3: linear, step, ramp.
  editor.send(cat({setKey(0, 0, 1.5f, 1), setKey(0, 64, 3.25f, 0), setKey(1, 10, 7.0f, 3), save}));
  // Playing: a row comes.
  if (!editor.receiveUntil(seconds, [&] { return !editor.in.rows.empty() || !editor.in.error.empty(); }) ||
      !editor.in.error.empty()) {
    fprintf(stderr, "no row while playing%s%s\n", editor.in.error.empty() ? "" : ": ", editor.in.error.c_str());
    return 1;
  }
  printf("ok greeting, requests %s,%s, keys, save, a row\n", editor.in.requests[0].c_str(),
         editor.in.requests[1].c_str());
  return 0;
}
