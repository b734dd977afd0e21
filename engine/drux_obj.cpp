// Wavefront OBJ loader: positions, texture coordinates, normals and faces
// (three or more corners, cut into a fan from the first); every block of
// vertex data followed by its faces is one group and becomes one mesh. Corners are de-duplicated per position, and
// every extra vertex of a position is recorded as a seam pair so the mesh
// builder can smooth normals across texture seams.
//
// Memory follows the file: a first pass measures every group, so the
// working arrays are sized by the largest group instead of by the limits.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "drux_core.h"
#include "drux_file.h"
#include "drux_mesh.h"
#include "drux_obj.h"
#include "drux_report.h"

namespace {

constexpr int MAX_RECORDS = 1000000;     // positions, texture coordinates or normals per group
constexpr int MAX_VERTICES = 999999;     // distinct corners per group
constexpr int MAX_TRIANGLES = 2000000;   // faces per group
constexpr int MAX_COMBINATIONS = 16;     // vertices made from one position
constexpr int MAX_LINE = 998;
constexpr int MAX_CORNERS = MAX_LINE / 2;   // "1 " is the shortest corner

struct Vec3 { float x, y, z; };

enum Kind { OTHER, GROUP, POSITION, TEXCOORD, NORMAL, FACE };

// The file's bytes and the current line; one per load, so loads on
// different threads share nothing.
struct Reader {
  const unsigned char *data;
  int size;
  int pos;
  druxReport *report;
  char line[1000];   // zero past the current line's characters
  int used;          // characters the last line left in `line`
};

// Next line into r->line; 0 at the end. Bytes after the last newline are not a line.
int readLine(Reader *r)
{
  if (r->pos >= r->size) return 0;
  char *line = r->line;
  // Only what the last line wrote needs clearing: the rest is still zero.
  memset(line, 0, (size_t)r->used);
  const unsigned char *start = r->data + r->pos;
  const unsigned char *end = (const unsigned char *)memchr(start, '\n', (size_t)(r->size - r->pos));
  int length = end ? (int)(end - start) : r->size - r->pos;
  r->used = length < MAX_LINE ? length : MAX_LINE;
  memcpy(line, start, (size_t)r->used);
  // Override: a longer line keeps its first 998 characters.
  if (length > MAX_LINE) druxReportFatal(r->report, "OBJ line too long!");
  if (!end) {
    r->pos = r->size;
    return 0;
  }
  r->pos += length + 1;
  return 1;
}

Kind lineKind(const char *line)
{
  // Some exporters put a tab after the keyword.
  int spaced = line[1] == ' ' || line[1] == '\t';
  if (line[0] == 'g' && spaced) return GROUP;
  if (line[0] == 'v' && spaced) return POSITION;
  if (line[0] == 'v' && line[1] == 't') return TEXCOORD;
  if (line[0] == 'v' && line[1] == 'n') return NORMAL;
  if (line[0] == 'f' && spaced) return FACE;
  return OTHER;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// The triangles a face line makes: its fan, or 1 for a face of fewer than
// three corners (refused when it is read, but counted like the others).
int faceTriangles(const char *line)
{
  int corners = 0;
  for (const char *c = line + 1; *c;) {
    while (isSpace(*c)) c++;
    if (!*c) break;
    corners++;
    while (*c && !isSpace(*c)) c++;
  }
  return corners >= 3 ? corners - 2 : 1;
}

// Record counts of one block of the file, as the first pass finds them.
struct BlockSize { int positions, texcoords, normals, faces; };

template <typename T> int ensureCapacity(T **array, int *capacity, int needed, druxReport *report)
{
  if (needed <= *capacity) return 1;
  int grown = *capacity < 16 ? 16 : *capacity;
  while (grown < needed) grown += grown / 2;
  T *bigger = (T *)realloc(*array, sizeof(T) * (size_t)grown);
  if (!bigger) {
    druxReportFatal(report, "malloc fail");
    return 0;
  }
  *array = bigger;
  *capacity = grown;
  return 1;
}

template <typename T> T *allocArray(int count, druxReport *report)
{
  return (T *)druxReportMalloc(report, sizeof(T) * (size_t)(count > 0 ? count : 1));
}

// Shrinks an array handed to a mesh to its used size.
template <typename T> T *shrink(T *array, int count)
{
  if (count <= 0) {
    free(array);
    return nullptr;
  }
  T *smaller = (T *)realloc(array, sizeof(T) * (size_t)count);
  return smaller ? smaller : array;
}

// Shared entry for groups named by "g " lines that have no data.
Mesh emptyMesh;

struct Loader {
  const char *path;
  unsigned flags;
  druxReport *report;   // null: messages at once and meshes uploaded as they are made
  const char *line;     // the reader's current line
  ObjModel *model;
  BlockSize *blocks;
  int blockCount;

  // Input records of the current group (capacity: the largest group, at most the limit).
  Vec3 *inPos, *inTex, *inNrm;
  int capPos, capTex, capNrm;
  int readPos, readTex, readNrm;     // records the group read (all of them count for the bases)
  int storedPos, storedTex, storedNrm;

  // Vertex table: the vertices of each position, chained in creation order.
  int *posFirst, *posLast;
  unsigned char *posCount;

  // Output of the current group.
  Vec3 *outPos, *outTex, *outNrm;
  int *vertTex, *vertNrm, *vertNext;
  int vertexCount, vertexCapacity;
  unsigned *triangles, *positionTriangles;
  int triangleCount, triangleCapacity, facesRead;
  unsigned *seams;   // pairs
  int seamCount, seamCapacity;

  int group;
  int baseP, baseT, baseN;
  int lastWasFace;
  int lineNumber;
};

void freeGroupOutput(Loader *L)
{
  free(L->outPos);
  free(L->outTex);
  free(L->outNrm);
  free(L->vertTex);
  free(L->vertNrm);
  free(L->vertNext);
  free(L->triangles);
  free(L->positionTriangles);
  free(L->seams);
  L->outPos = L->outTex = L->outNrm = nullptr;
  L->vertTex = L->vertNrm = L->vertNext = nullptr;
  L->triangles = L->positionTriangles = L->seams = nullptr;
}

// Counters to 0, the vertex table of the last group cleared, output arrays for the new group.
void startGroup(Loader *L)
{
  int used = L->storedPos;
  for (int i = 0; i < used; i++) {
    L->posFirst[i] = L->posLast[i] = -1;
    L->posCount[i] = 0;
  }
  L->readPos = L->readTex = L->readNrm = 0;
  L->storedPos = L->storedTex = L->storedNrm = 0;
  L->vertexCount = L->triangleCount = L->seamCount = L->facesRead = 0;
  L->triangleCapacity = 0;
  L->vertexCapacity = L->seamCapacity = 0;
  L->lastWasFace = 0;
  freeGroupOutput(L);
  if (L->group >= L->blockCount) return;   // no data: nothing to prepare
  const BlockSize &b = L->blocks[L->group];
  L->triangleCapacity = b.faces < MAX_TRIANGLES ? b.faces : MAX_TRIANGLES;
  L->triangles = allocArray<unsigned>(L->triangleCapacity * 3, L->report);
  L->positionTriangles = allocArray<unsigned>(L->triangleCapacity * 3, L->report);
  if (!L->triangles || !L->positionTriangles) L->triangleCapacity = 0;
}

void buildGroupMesh(Loader *L)
{
  if (L->group >= L->model->groupCount) return;
  int vc = L->vertexCount, tc = L->triangleCount, sc = L->seamCount;
  float *positions = (float *)shrink(L->outPos, vc);
  float *texcoords = L->readTex > 0 ? (float *)shrink(L->outTex, vc) : nullptr;
  float *normals = L->readNrm > 0 ? (float *)shrink(L->outNrm, vc) : nullptr;
  if (L->readTex <= 0) free(L->outTex);
  if (L->readNrm <= 0) free(L->outNrm);
  unsigned *triangles = shrink(L->triangles, tc * 3);
  unsigned *positionTriangles = nullptr, *seams = nullptr;
  if (sc > 0) {
    positionTriangles = shrink(L->positionTriangles, tc * 3);
    seams = shrink(L->seams, sc * 2);
  } else {
    free(L->positionTriangles);
    free(L->seams);
  }
  L->outPos = L->outTex = L->outNrm = nullptr;
  L->triangles = L->positionTriangles = L->seams = nullptr;
  Mesh *mesh = druxPrepareObjMesh(triangles, positions, texcoords, normals, positionTriangles, seams, vc, tc, sc,
                                  L->report);
  L->model->groups[L->group] = mesh ? mesh : &emptyMesh;   // null only after "malloc fail" under the override
  if (!mesh) return;
  druxMeshSetSource(mesh, L->path);
  // The display list is made where the messages so far have been shown.
  if (L->report) druxReportMark(L->report, L->group);
}

// Appends a record; records past the group limit are refused (and dropped under the override).
void addRecord(Loader *L, Vec3 *array, int capacity, int *stored, int *read, Vec3 value, const char *what)
{
  (*read)++;
  if (*stored >= capacity) {
    if (*read == MAX_RECORDS + 1)
      druxReportFatalf(L->report, "OBJ group has more than 1000000 %s in %s", what, L->path);
    return;
  }
  array[(*stored)++] = value;
}

// Vertex of a corner (0-based indices already checked); -1 when the table or the buffer is full.
int resolveCorner(Loader *L, int p, int t, int n)
{
  for (int v = L->posFirst[p]; v >= 0; v = L->vertNext[v])
    if (L->vertTex[v] == t && L->vertNrm[v] == n) return v;
  if (L->posCount[p] >= MAX_COMBINATIONS) {
    druxReportFatal(L->report, "ERREUR: druxLoadOBJ out of hash!");
    return -1;
  }
  if (L->vertexCount >= MAX_VERTICES) {
    druxReportFatal(L->report, "ERREUR: druxLoadmesh out of vertexbuffer");
    return -1;
  }
  int v = L->vertexCount;
  int cap = L->vertexCapacity;
  if (v >= cap) {
    int c1 = cap, c2 = cap, c3 = cap, c4 = cap, c5 = cap, c6 = cap;
    int needed = v + 1;
    druxReport *r = L->report;
    if (!ensureCapacity(&L->outPos, &c1, needed, r) || !ensureCapacity(&L->vertTex, &c2, needed, r) ||
        !ensureCapacity(&L->vertNrm, &c3, needed, r) || !ensureCapacity(&L->vertNext, &c4, needed, r) ||
        (L->blocks[L->group].texcoords > 0 && !ensureCapacity(&L->outTex, &c5, needed, r)) ||
        (L->blocks[L->group].normals > 0 && !ensureCapacity(&L->outNrm, &c6, needed, r)))
      return -1;
    L->vertexCapacity = c1;
  }
  if (L->posFirst[p] >= 0) {
    if (!ensureCapacity(&L->seams, &L->seamCapacity, (L->seamCount + 1) * 2, L->report)) return -1;
    L->seams[L->seamCount * 2] = (unsigned)v;
    L->seams[L->seamCount * 2 + 1] = (unsigned)L->posFirst[p];
    L->seamCount++;
    L->vertNext[L->posLast[p]] = v;
  } else {
    L->posFirst[p] = v;
  }
  L->posLast[p] = v;
  L->posCount[p]++;
  L->vertTex[v] = t;
  L->vertNrm[v] = n;
  L->vertNext[v] = -1;
  L->vertexCount++;
  static const Vec3 zero = {0, 0, 0};
  L->outPos[v] = L->inPos[p];
  // A face may come before the group's first texture coordinate or normal;
  // such corners get zeros instead of whatever the arrays held.
  if (L->outTex) L->outTex[v] = t < L->storedTex ? L->inTex[t] : zero;
  if (L->outNrm) L->outNrm[v] = n < L->storedNrm ? L->inNrm[n] : zero;
  return v;
}

// One index of a corner: decimal digits with an optional sign, nothing
// else (a leading zero is not octal). 0: malformed; -1: beyond int.
int readIndex(const char **text, long long *value)
{
  const char *c = *text;
  int negative = *c == '-';
  if (*c == '-' || *c == '+') c++;
  if (*c < '0' || *c > '9') return 0;
  long long v = 0;
  int beyond = 0;
  for (; *c >= '0' && *c <= '9'; c++) {
    if (v <= 2147483648LL) v = v * 10 + (*c - '0');
    if (v > 2147483648LL) beyond = 1;
  }
  *text = c;
  *value = negative ? -v : v;
  if (beyond || *value > 2147483647LL) return -1;
  return 1;
}

enum CornerFault { CORNER_OK, CORNER_FORM, CORNER_RANGE };

// One corner "v", "v/t", "v//n" or "v/t/n" as written; an index left out
// is 0 (the group's first record, as a face before the group's first
// texture coordinate or normal has always read).
CornerFault readCorner(const char **text, long long index[3], int given[3])
{
  const char *c = *text;
  given[0] = given[1] = given[2] = 0;
  index[0] = index[1] = index[2] = 0;
  for (int k = 0; k < 3; k++) {
    if (k > 0) {
      if (*c != '/') break;
      c++;
      if (k == 1 && *c == '/') continue;   // v//n
    }
    int r = readIndex(&c, &index[k]);
    if (r == 0) return CORNER_FORM;
    if (r < 0) return CORNER_RANGE;
    given[k] = 1;
  }
  if (*c && !isSpace(*c)) return CORNER_FORM;
  *text = c;
  return CORNER_OK;
}

void readFace(Loader *L)
{
  const char *line = L->line;
  L->lastWasFace = 1;
  // Corners of the face as indices into the group's records.
  int corner[MAX_CORNERS][3];
  int corners = 0;
  for (const char *c = line + 1;;) {
    while (isSpace(*c)) c++;
    if (!*c) break;
    long long index[3];
    int given[3];
    CornerFault fault = corners < MAX_CORNERS ? readCorner(&c, index, given) : CORNER_FORM;
    if (fault == CORNER_RANGE) {
      druxReportFatalf(L->report, "OBJ face index out of range in %s, line %d: %s", L->path, L->lineNumber, line);
      return;
    }
    if (fault == CORNER_FORM) {
      corners = 0;
      break;
    }
    // Positive indices count from the file's first record, negative ones
    // back from the latest read; both must land in this group's records.
    const int bases[3] = {L->baseP, L->baseT, L->baseN};
    const int read[3] = {L->readPos, L->readTex, L->readNrm};
    const int limits[3] = {L->storedPos, L->storedTex, L->storedNrm};
    for (int k = 0; k < 3; k++) {
      long long i = index[k] < 0 ? read[k] + index[k] : index[k] - bases[k];
      if (!given[k]) i = 0;
      if (given[k] && (index[k] == 0 || i < 0 || i >= limits[k])) {
        druxReportFatalf(L->report, "OBJ face refers to a missing record in %s, line %d: %s", L->path, L->lineNumber,
                         line);
        return;
      }
      corner[corners][k] = (int)i;
    }
    corners++;
  }
  if (corners < 3) {
    druxReportFatalf(L->report, "OBJ face not understood in %s, line %d: %s", L->path, L->lineNumber, line);
    return;
  }
  for (int k = 1; k + 1 < corners; k++) {
    L->facesRead++;
    if (L->facesRead == MAX_TRIANGLES + 1)
      druxReportFatalf(L->report, "OBJ group has more than 2000000 triangles in %s", L->path);
    if (L->triangleCount >= L->triangleCapacity) return;
    const int fan[3] = {0, k, k + 1};
    unsigned v[3];
    for (int c = 0; c < 3; c++) {
      const int *at = corner[fan[c]];
      int r = resolveCorner(L, at[0], at[1], at[2]);
      if (r < 0) return;
      v[c] = (unsigned)r;
    }
    unsigned *tri = L->triangles + (size_t)L->triangleCount * 3;
    unsigned *ptri = L->positionTriangles + (size_t)L->triangleCount * 3;
    for (int c = 0; c < 3; c++) {
      tri[c] = v[c];
      ptri[c] = (unsigned)L->posFirst[corner[fan[c]][0]];
    }
    L->triangleCount++;
  }
}

// Counts the "g " lines and measures every block; line faults are reported here.
int firstPass(Reader *r, BlockSize **blocks, int *blockCount)
{
  int groups = 0, capacity = 0, lastWasFace = 0;
  BlockSize current = {0, 0, 0, 0};
  *blocks = nullptr;
  *blockCount = 0;
  while (readLine(r)) {
    switch (lineKind(r->line)) {
    case GROUP: groups++; break;
    case POSITION:
      if (lastWasFace) {
        if (ensureCapacity(blocks, &capacity, *blockCount + 1, r->report)) (*blocks)[(*blockCount)++] = current;
        current = BlockSize{0, 0, 0, 0};
        lastWasFace = 0;
      }
      current.positions++;
      break;
    case TEXCOORD: current.texcoords++; lastWasFace = 0; break;
    case NORMAL: current.normals++; lastWasFace = 0; break;
    case FACE: current.faces += faceTriangles(r->line); lastWasFace = 1; break;
    default: break;
    }
  }
  if (ensureCapacity(blocks, &capacity, *blockCount + 1, r->report)) (*blocks)[(*blockCount)++] = current;
  return groups;
}

int capped(int count) { return count < MAX_RECORDS ? count : MAX_RECORDS; }

}  // namespace

static void uploadGroup(int group, void *model)
{
  druxMeshUpload(((ObjModel *)model)->groups[group]);
}

void druxUploadOBJ(ObjModel *model, druxReport *report)
{
  if (report) {
    druxReportShow(report, uploadGroup, model);
    return;
  }
  // The messages were shown as they arose: every group that holds a mesh, in order.
  for (int g = 0; g < model->groupCount; g++)
    if (model->groups[g] != &emptyMesh) uploadGroup(g, model);
}

ObjModel *druxParseOBJ(const char *path, unsigned flags, druxReport *report)
{
  int size = 0;
  unsigned char *data = druxReportReadFile(report, path, &size);
  druxReportFileSize(report, path);
  ObjModel *model = druxParseOBJData(path, data, data ? size : 0, flags, report);
  free(data);
  return model;
}

ObjModel *druxParseOBJData(const char *path, const unsigned char *data, int size, unsigned flags, druxReport *report)
{
  Reader readerRecord = {data, size, 0, report, {0}, 0};
  Reader *reader = &readerRecord;

  Loader L;
  memset(&L, 0, sizeof(L));
  L.path = path;
  L.flags = flags;
  L.report = report;
  L.line = reader->line;
  int groupCount = firstPass(reader, &L.blocks, &L.blockCount);
  if (groupCount == 0) {
    druxReportWarnf(report, "No groups found in %s, assuming 1", path);
    groupCount = 1;
  }
  reader->pos = 0;

  ObjModel *model = (ObjModel *)druxReportMalloc(report, sizeof(ObjModel));
  Mesh **groups = (Mesh **)druxReportMalloc(report, sizeof(Mesh *) * (size_t)groupCount);
  if (!model || !groups) {   // override after a failed allocation: an empty one-group model
    static Mesh *emptyGroups[1] = {&emptyMesh};
    static ObjModel emptyModel = {1, emptyGroups};
    free(L.blocks);
    free(model);
    free(groups);
    return &emptyModel;
  }
  model->groupCount = groupCount;
  model->groups = groups;
  for (int i = 0; i < groupCount; i++) groups[i] = &emptyMesh;
  L.model = model;

  int largestP = 0, largestT = 0, largestN = 0;
  for (int i = 0; i < L.blockCount; i++) {
    if (L.blocks[i].positions > largestP) largestP = L.blocks[i].positions;
    if (L.blocks[i].texcoords > largestT) largestT = L.blocks[i].texcoords;
    if (L.blocks[i].normals > largestN) largestN = L.blocks[i].normals;
  }
  L.capPos = capped(largestP);
  L.capTex = capped(largestT);
  L.capNrm = capped(largestN);
  L.inPos = allocArray<Vec3>(L.capPos, report);
  L.inTex = allocArray<Vec3>(L.capTex, report);
  L.inNrm = allocArray<Vec3>(L.capNrm, report);
  L.posFirst = allocArray<int>(L.capPos, report);
  L.posLast = allocArray<int>(L.capPos, report);
  L.posCount = allocArray<unsigned char>(L.capPos, report);
  if (!L.inPos || !L.inTex || !L.inNrm || !L.posFirst || !L.posLast || !L.posCount)
    L.capPos = L.capTex = L.capNrm = 0;   // override: every record is dropped

  L.baseP = L.baseT = L.baseN = 1;
  L.group = 0;
  L.storedPos = 0;
  for (int i = 0; i < L.capPos; i++) {
    L.posFirst[i] = L.posLast[i] = -1;
    L.posCount[i] = 0;
  }
  startGroup(&L);

  int stopped = 0;
  while (!stopped && readLine(reader)) {
    L.lineNumber++;
    const char *line = reader->line;
    switch (lineKind(line)) {
    case POSITION: {
      if (L.lastWasFace) {
        buildGroupMesh(&L);
        L.baseP += L.readPos;
        L.baseT += L.readTex;
        L.baseN += L.readNrm;
        L.group++;
        startGroup(&L);
        if (L.group > groupCount - 1) {
          druxReportFatalf(report,
                           "OBJ data order error with groups in %s, line %d: vertex data after the faces of "
                           "the last of its %d groups (one \"g\" line for each block of vertex data and faces)",
                           path, L.lineNumber, groupCount);
          stopped = 1;   // override: the extra blocks have no entry to go to
          break;
        }
      }
      Vec3 p = {0, 0, 0};
      sscanf(line, "v %f %f %f", &p.x, &p.y, &p.z);
      addRecord(&L, L.inPos, L.capPos, &L.storedPos, &L.readPos, p, "positions");
      break;
    }
    case TEXCOORD: {
      Vec3 t = {0, 0, 0};
      sscanf(line, "vt %f %f", &t.x, &t.y);
      addRecord(&L, L.inTex, L.capTex, &L.storedTex, &L.readTex, t, "texture coordinates");
      L.lastWasFace = 0;
      break;
    }
    case NORMAL: {
      Vec3 n = {0, 0, 0};
      sscanf(line, "vn %f %f %f", &n.x, &n.y, &n.z);
      addRecord(&L, L.inNrm, L.capNrm, &L.storedNrm, &L.readNrm, n, "normals");
      L.lastWasFace = 0;
      break;
    }
    case FACE: readFace(&L); break;
    default: break;
    }
  }
  if (!stopped) buildGroupMesh(&L);

  freeGroupOutput(&L);
  free(L.inPos);
  free(L.inTex);
  free(L.inNrm);
  free(L.posFirst);
  free(L.posLast);
  free(L.posCount);
  free(L.blocks);
  return model;
}
