// The OBJ loader: groups, seams, line handling, faces and every limit.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <filesystem>  // removing the fixture directory at exit
#include <string>
#include <vector>
#include "drux_core.h"
#include "drux_file.h"
#include "drux_gl.h"
#include "drux_mesh.h"
#include "drux_obj.h"
#include "drux_report.h"
#include "gl_context.h"
#include "override.h"

namespace {

void ensureGL()
{
  static int ok = testOpenGL(64, 36);
  ASSERT_TRUE(ok);
}

std::string writeFile(const char *name, const std::string &text)
{
  static std::string dir;
  if (dir.empty()) {
    char pattern[] = "/tmp/quenzal-obj-XXXXXX";
    dir = mkdtemp(pattern);
    atexit([] { std::filesystem::remove_all(dir); });
  }
  std::string path = dir + "/" + name;
  FILE *f = fopen(path.c_str(), "wb");
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return path;
}

// Loads under the override and returns what the boxes said.
ObjModel *loadWithOverride(const std::string &path, std::string *messages)
{
  setOverride();
  ::testing::internal::CaptureStderr();
  ObjModel *model = druxParseOBJ(path.c_str(), 0, nullptr);
  *messages = ::testing::internal::GetCapturedStderr();
  clearOverride();
  return model;
}

// Every index a mesh holds stays below its vertex count.
void expectConsistent(const Mesh *m)
{
  for (int i = 0; i < m->triangleCount * 3; i++) ASSERT_LT(m->triangles[i], (unsigned)m->vertexCount);
  if (m->positionTriangles) {
    for (int i = 0; i < m->triangleCount * 3; i++) ASSERT_LT(m->positionTriangles[i], (unsigned)m->vertexCount);
  }
  for (int i = 0; i < m->seamPairCount * 2; i++) ASSERT_LT(m->seamPairs[i], (unsigned)m->vertexCount);
}

const char *twoGroups =
    "# two quads\n"
    "g first\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "f 1 2 3\nf 1 3 4\n"
    "g second\n"
    "v 5 0 0\nv 6 0 0\nv 6 1 0\nv 5 1 0\n"
    "f 5 6 7\nf 5 7 8\n";

}  // namespace

TEST(ObjLoader, GroupsUseFileWideIndices)
{
  ObjModel *model = druxParseOBJ(writeFile("groups.obj", twoGroups).c_str(), 0, nullptr);
  ASSERT_EQ(model->groupCount, 2);
  for (int g = 0; g < 2; g++) {
    const Mesh *m = model->groups[g];
    ASSERT_EQ(m->vertexCount, 4);
    ASSERT_EQ(m->triangleCount, 2);
    EXPECT_EQ(m->texcoords, nullptr);
    EXPECT_EQ(m->seamPairCount, 0);
    EXPECT_EQ(m->positionTriangles, nullptr);
    const unsigned expected[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; i++) EXPECT_EQ(m->triangles[i], expected[i]);
    EXPECT_FLOAT_EQ(m->positions[0], g == 0 ? 0.0f : 5.0f);
    EXPECT_FLOAT_EQ(m->centre[0], g == 0 ? 0.5f : 5.5f);
  }
}

TEST(ObjLoader, SharedCornersAndSeams)
{
  // Position 2 is used with texture coordinates 1 and 3: one seam pair.
  const char *text =
      "g seam\n"
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
      "vt 0 0\nvt 1 0\nvt 1 1 7\nvt 0.5 0.5\n"
      "f 1/1 2/2 3/3\n"
      "f 1/1 3/3 4/4\n"
      "f 2/4 3/3 4/4\n";
  ObjModel *model = druxParseOBJ(writeFile("seam.obj", text).c_str(), 0, nullptr);
  const Mesh *m = model->groups[0];
  ASSERT_EQ(m->vertexCount, 5);
  ASSERT_EQ(m->triangleCount, 3);
  const unsigned triangles[9] = {0, 1, 2, 0, 2, 3, 4, 2, 3};
  for (int i = 0; i < 9; i++) EXPECT_EQ(m->triangles[i], triangles[i]) << i;
  ASSERT_EQ(m->seamPairCount, 1);
  EXPECT_EQ(m->seamPairs[0], 4u);
  EXPECT_EQ(m->seamPairs[1], 1u);
  ASSERT_NE(m->positionTriangles, nullptr);
  const unsigned positionTriangles[9] = {0, 1, 2, 0, 2, 3, 1, 2, 3};
  for (int i = 0; i < 9; i++) EXPECT_EQ(m->positionTriangles[i], positionTriangles[i]) << i;
  ASSERT_NE(m->texcoords, nullptr);
  EXPECT_FLOAT_EQ(m->texcoords[2 * 3 + 0], 1.0f);
  EXPECT_FLOAT_EQ(m->texcoords[2 * 3 + 2], 0.0f) << "a third texture number is dropped";
  EXPECT_FLOAT_EQ(m->texcoords[4 * 3 + 0], 0.5f);
  EXPECT_FLOAT_EQ(m->positions[4 * 3 + 0], 1.0f);
  // Both vertices of position 2 carry one smooth normal.
  for (int k = 0; k < 3; k++) EXPECT_EQ(m->normals[4 * 3 + k], m->normals[1 * 3 + k]);
}

TEST(ObjLoader, LineEndingsFaceCornersAndTrailingRecords)
{
  struct Case { const char *name; std::string text; int groups, vertices, triangles; };
  std::string crlf;
  for (const char *c = twoGroups; *c; c++) {
    if (*c == '\n') crlf += '\r';
    crlf += *c;
  }
  const Case cases[] = {
      {"crlf.obj", crlf, 2, 4, 2},
      // The last line has no newline and is lost.
      {"no-newline.obj", "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3", 1, 3, 1},
      // A longer face is cut into a fan.
      {"quad.obj", "g a\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", 1, 4, 2},
      // A texture coordinate after the last face keeps the next block in the
      // group; corners read before it count as texture coordinate 1.
      {"vt-after-face.obj", "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nvt 0 0\nv 1 1 0\nf 2/1 4/1 3/1\n", 1, 4, 2},
      // Comments, object names and smoothing groups are ignored.
      {"ignored.obj", "# c\no thing\ng a\ns 1\nusemtl m\nv 0 0 0\nv 1 0 0\nv 0 1 0\n\nf 1 2 3\nl 1 2\n", 1, 3, 1},
  };
  for (const Case &c : cases) {
    ObjModel *model = druxParseOBJ(writeFile(c.name, c.text).c_str(), 0, nullptr);
    ASSERT_EQ(model->groupCount, c.groups) << c.name;
    const Mesh *m = model->groups[0];
    EXPECT_EQ(m->vertexCount, c.vertices) << c.name;
    EXPECT_EQ(m->triangleCount, c.triangles) << c.name;
    expectConsistent(m);
  }
}

namespace {

// Corner positions of each triangle of a mesh, as x*100 + y*10 + z.
std::vector<int> trianglePositions(const Mesh *m)
{
  std::vector<int> out;
  for (int i = 0; i < m->triangleCount * 3; i++) {
    const float *p = m->positions + m->triangles[i] * 3;
    out.push_back((int)(p[0] * 100 + p[1] * 10 + p[2]));
  }
  return out;
}

const char *boxPositions = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n";
const char *boxQuads = "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

std::string polygon(int corners)
{
  std::string text = "g a\n", face = "f";
  for (int i = 0; i < corners; i++) {
    text += "v " + std::to_string(i) + " " + std::to_string(i % 2) + " 0\n";
    face += " " + std::to_string(i + 1);
  }
  return text + face + "\n";
}

}  // namespace

// What other tools write: quads and n-gons, relative indices, corners of
// another form than the group's records suggest, leading zeros.
TEST(ObjLoader, FacesOfEveryForm)
{
  struct Case {
    const char *name;
    std::string text;
    int vertices, triangles;
    std::vector<int> positions;   // of the triangles' corners; empty: not compared
  };
  std::string tenPositions = "g a\n";
  for (int i = 0; i < 10; i++) tenPositions += "v " + std::to_string(i) + " 0 0\n";
  const Case cases[] = {
      {"box.obj", std::string("g box\n") + boxPositions + boxQuads, 8, 12, {}},
      {"pentagon.obj", polygon(5), 5, 3, {0, 110, 200, 0, 200, 310, 0, 310, 400}},
      {"sixteen.obj", polygon(16), 16, 14, {}},
      // -1 is the latest position read, so this is "f 1 2 3".
      {"relative.obj", "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n", 3, 1, {0, 100, 10}},
      {"relative-quad.obj", std::string("g box\n") + boxPositions + "f -8 -5 -6 -7\n", 4, 2, {0, 10, 110, 0, 110, 100}},
      // Relative indices count from the latest record of the file, in the second group too.
      {"relative-groups.obj", "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\ng b\nv 0 0 1\nv 1 0 1\nv 0 1 1\nf -1 -2 -3\n", 3, 1,
       {11, 101, 1}},
      // Texture coordinates in the group, corners with normals only.
      {"normals-beside-vt.obj", "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1//1 2//1 3//1\n", 3, 1, {0, 100, 10}},
      // A part left out is the group's first record, so both faces share their corners.
      {"mixed-corners.obj", "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1 2/1 3//1\nf 1/1/1 2/1/1 3/1/1\n", 3, 2, {}},
      // Decimal, not octal: 010 is the tenth position.
      {"leading-zero.obj", tenPositions + "f 010 01 002\n", 3, 1, {900, 0, 100}},
      {"plus-sign.obj", "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf +1 +2 +3\n", 3, 1, {0, 100, 10}},
      {"tabs-and-crlf.obj", "g a\r\nv 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nv 0 1 0\r\nf\t1 2\t3 4 \r\n", 4, 2, {0, 100, 110, 0, 110, 10}},
  };
  for (const Case &c : cases) {
    std::string err;
    ObjModel *model = loadWithOverride(writeFile(c.name, c.text), &err);
    EXPECT_EQ(err.find("DRUX error"), std::string::npos) << c.name << ": " << err;
    const Mesh *m = model->groups[model->groupCount - 1];
    EXPECT_EQ(m->vertexCount, c.vertices) << c.name;
    EXPECT_EQ(m->triangleCount, c.triangles) << c.name;
    expectConsistent(m);
    if (!c.positions.empty()) {
      EXPECT_EQ(trianglePositions(m), c.positions) << c.name;
    }
  }
}

// A file of quads loads as the same surface as the file of its triangles.
TEST(ObjLoader, QuadsMakeTheSameSurfaceAsTheirTriangles)
{
  std::string triangles;
  const char *q = boxQuads;
  while (*q) {
    int a, b, c, d, n;
    ASSERT_EQ(sscanf(q, "f %d %d %d %d\n%n", &a, &b, &c, &d, &n), 4);
    triangles += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
    triangles += "f " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
    q += n;
  }
  ObjModel *fromQuads = druxParseOBJ(writeFile("box-quads.obj", std::string("g b\n") + boxPositions + boxQuads).c_str(), 0, nullptr);
  ObjModel *fromTriangles = druxParseOBJ(writeFile("box-triangles.obj", std::string("g b\n") + boxPositions + triangles).c_str(), 0, nullptr);
  const Mesh *a = fromQuads->groups[0], *b = fromTriangles->groups[0];
  ASSERT_EQ(a->triangleCount, b->triangleCount);
  ASSERT_EQ(a->vertexCount, b->vertexCount);
  for (int i = 0; i < a->triangleCount * 3; i++) EXPECT_EQ(a->triangles[i], b->triangles[i]) << i;
  for (int i = 0; i < a->vertexCount * 3; i++) {
    EXPECT_EQ(a->positions[i], b->positions[i]) << i;
    EXPECT_EQ(a->normals[i], b->normals[i]) << i;
  }
}

TEST(ObjLoader, NormalsFromTheFileArriveUnchanged)
{
  const char *text = "g n\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 2\nvn 0 3 0\nf 1//1 2//2 3//1\n";
  ObjModel *model = druxParseOBJ(writeFile("normals.obj", text).c_str(), 0, nullptr);
  const Mesh *m = model->groups[0];
  ASSERT_EQ(m->vertexCount, 3);
  EXPECT_EQ(m->texcoords, nullptr);
  const float expected[9] = {0, 0, 2, 0, 3, 0, 0, 0, 2};
  for (int i = 0; i < 9; i++) EXPECT_EQ(m->normals[i], expected[i]) << i;
}

// A corner without a texture coordinate or normal, in a face before its
// group's first record of that kind, reads zeros: never what the group
// before left in the loader.
TEST(ObjLoader, CornersBeforeTheGroupsFirstRecordReadZerosNotTheGroupBefore)
{
  struct Case {
    const char *name, *records;   // two records of the kind, the later one last in the first group
    const char *corners;          // the second group's face that gives them
    int attribute;                // 0: texture coordinates, 1: normals
  };
  const Case cases[] = {
      {"texcoords.obj", "vt 0.25 0.75\nvt 0.5 0.125\n", "f 4/3 5/3 6/3\n", 0},
      {"normals.obj", "vn 0 0 1\nvn 0 1 0\n", "f 4//3 5//3 6//3\n", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string first = std::string("g first\nv 0 0 0\nv 1 0 0\nv 0 1 0\n") + c.records +
                              (c.attribute ? "f 1//1 2//2 3//1\n" : "f 1/1 2/2 3/1\n");
    // The second group's first face comes before its own record.
    const std::string second = std::string("g second\nv 0 0 1\nv 1 0 1\nv 0 1 1\nf 4 5 6\n") +
                               (c.attribute ? "vn 1 0 0\n" : "vt 1 1\n") + c.corners;
    ObjModel *model = druxParseOBJ(writeFile(c.name, first + second).c_str(), 0, nullptr);
    ASSERT_EQ(model->groupCount, 2);
    const Mesh *m = model->groups[1];
    const float *values = c.attribute ? m->normals : m->texcoords;
    ASSERT_NE(values, nullptr);
    // Both faces use each position with the group's record 0, so they share
    // their three corners, made by the first face.
    ASSERT_EQ(m->vertexCount, 3);
    for (int i = 0; i < m->vertexCount * 3; i++) EXPECT_EQ(values[i], 0.0f) << "element " << i;
  }
}

TEST(ObjLoader, NoGroupLineWarnsOnceAndGivesOneGroup)
{
  std::string path = writeFile("nogroups.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  ::testing::internal::CaptureStderr();
  ObjModel *model = druxParseOBJ(path.c_str(), 0, nullptr);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(model->groupCount, 1);
  EXPECT_EQ(model->groups[0]->triangleCount, 1);
  std::string warning = "DRUX warning: No groups found in " + path + ", assuming 1\n";
  EXPECT_EQ(err, warning);
}

TEST(ObjLoader, MoreGroupLinesThanBlocksLeaveEmptyEntries)
{
  ObjModel *model = druxParseOBJ(writeFile("extra-g.obj", "g a\ng b\ng c\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n").c_str(), 0, nullptr);
  ASSERT_EQ(model->groupCount, 3);
  EXPECT_EQ(model->groups[0]->triangleCount, 1);
  for (int g = 1; g < 3; g++) {
    ASSERT_NE(model->groups[g], nullptr);
    EXPECT_EQ(model->groups[g]->vertexCount, 0);
    EXPECT_EQ(model->groups[g]->triangleCount, 0);
  }
}

namespace {

// Two blocks under three "g" lines, the second with a face that refers to a
// missing record: a message between the two meshes, and an empty third entry.
const char *faultInSecondGroup =
    "g first\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n"
    "g second\ng third\nv 5 0 0\nv 6 0 0\nv 6 1 0\nv 5 1 0\nf 5 6 7\nf 5 6 9\nf 5 7 8\n";

void stepToStderr(int) { fprintf(stderr, "step\n"); }

}  // namespace

// The parse makes no display list and no loading step; the upload makes one
// of each for every group with a mesh. With a report the messages wait for
// the upload and come between the steps where they arose; without one they
// were shown during the parse.
TEST(ObjLoader, UploadMakesOneListPerMeshWhereItsMarkIs)
{
  ensureGL();
  std::string path = writeFile("upload.obj", faultInSecondGroup);
  std::string message = "DRUX error: OBJ face refers to a missing record in " + path + ", line 15: f 5 6 9\n";
  struct Case { const char *name; bool report; std::string duringParse, duringUpload; };
  const Case cases[] = {
      {"messages at once", false, message, "step\nstep\n"},
      {"messages in a report", true, "", "step\n" + message + "step\n"},
  };
  druxLoadingHook = stepToStderr;
  withOverride([&] {
  for (const Case &c : cases) {
    druxReport report{};
    int steps = druxLoadingCount;
    ::testing::internal::CaptureStderr();
    ObjModel *model = druxParseOBJ(path.c_str(), 0, c.report ? &report : nullptr);
    std::string parsed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(parsed, c.duringParse) << c.name;
    EXPECT_EQ(druxLoadingCount, steps) << c.name << ": a step before the upload";
    ASSERT_EQ(model->groupCount, 3) << c.name;
    for (int g = 0; g < 3; g++) EXPECT_EQ(model->groups[g]->list, 0u) << c.name << ": a list before the upload";
    ::testing::internal::CaptureStderr();
    druxUploadOBJ(model, c.report ? &report : nullptr);
    std::string uploaded = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(uploaded, c.duringUpload) << c.name;
    EXPECT_EQ(druxLoadingCount, steps + 2) << c.name;
    for (int g = 0; g < 2; g++) EXPECT_TRUE(glIsList(model->groups[g]->list)) << c.name << ", group " << g;
    EXPECT_EQ(model->groups[2]->triangleCount, 0) << c.name;
    EXPECT_EQ(model->groups[2]->list, 0u) << c.name << ": the empty entry got a list";
    druxReportFree(&report);
  }
  });
  druxLoadingHook = nullptr;
}

// With a report the parse never ends the program: the first fatal message
// does, when the upload shows it after the meshes before it.
TEST(ObjLoader, ReportedFatalEndsTheProgramAtTheUpload)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string path = writeFile("fatal-later.obj", faultInSecondGroup);
  EXPECT_EXIT(
      {
        ensureGL();
        druxReport report{};
        ObjModel *model = druxParseOBJ(path.c_str(), 0, &report);
        fprintf(stderr, "parsed\n");
        druxLoadingHook = stepToStderr;
        druxUploadOBJ(model, &report);
      },
      ::testing::ExitedWithCode(1), "parsed\nstep\nDRUX error: OBJ face refers to a missing record in .*line 15");
}

// Every mesh knows the file it came from, for the messages about it; a path
// longer than the record keeps its end, where the file's name is.
TEST(ObjLoader, MeshesNameTheirFile)
{
  const int room = DRUX_MESH_SOURCE - 1;
  std::string dirLength = writeFile("x", "");
  dirLength.pop_back();   // the directory and its "/"
  struct Case { const char *name; std::string file; bool whole; };
  const Case cases[] = {
      {"short", "named.obj", true},
      {"as long as the record", std::string(room - dirLength.size() - 4, 'a') + ".obj", true},
      {"longer", std::string(room - dirLength.size() + 16, 'b') + ".obj", false},
  };
  for (const Case &c : cases) {
    std::string path = writeFile(c.file.c_str(), twoGroups);
    ObjModel *model = druxParseOBJ(path.c_str(), 0, nullptr);
    std::string expected = c.whole ? path : "..." + path.substr(path.size() - (room - 3));
    ASSERT_EQ(expected.size() <= (size_t)room, true) << c.name;
    for (int g = 0; g < model->groupCount; g++) {
      EXPECT_EQ(std::string(model->groups[g]->source), expected) << c.name;
      EXPECT_EQ(std::string(druxMeshSource(model->groups[g])), expected) << c.name;
    }
  }
}

// The parse of bytes in memory is the parse of the file: druxParseOBJ reads
// the file and runs it. The bytes need no terminator.
TEST(ObjLoader, BytesInMemoryParseAsTheirFile)
{
  std::string text = std::string(twoGroups) + "g c\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 9 10 11\n# end without newline";
  ObjModel *fromFile = druxParseOBJ(writeFile("memory.obj", text).c_str(), 0, nullptr);
  std::vector<unsigned char> bytes(text.begin(), text.end());
  ObjModel *fromMemory = druxParseOBJData("in memory", bytes.data(), (int)bytes.size(), 0, nullptr);
  ASSERT_EQ(fromMemory->groupCount, fromFile->groupCount);
  for (int g = 0; g < fromFile->groupCount; g++) {
    const Mesh *a = fromFile->groups[g], *b = fromMemory->groups[g];
    ASSERT_EQ(b->vertexCount, a->vertexCount) << g;
    ASSERT_EQ(b->triangleCount, a->triangleCount) << g;
    EXPECT_EQ(memcmp(b->positions, a->positions, sizeof(float) * 3 * a->vertexCount), 0) << g;
    EXPECT_EQ(memcmp(b->triangles, a->triangles, sizeof(unsigned) * 3 * a->triangleCount), 0) << g;
    EXPECT_STREQ(b->source, "in memory") << g;
  }
}

namespace {

std::string repeat(const std::string &s, int n)
{
  std::string out;
  out.reserve(s.size() * n);
  for (int i = 0; i < n; i++) out += s;
  return out;
}

// One position with 17 texture coordinates: the 17th corner has no slot.
std::string seventeenCombinations()
{
  std::string text = "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
  for (int i = 0; i < 17; i++) text += "vt " + std::to_string(i) + " 0\n";
  for (int i = 1; i <= 17; i++) text += "f 1/" + std::to_string(i) + " 2/1 3/1\n";
  return text;
}

std::string longLine(int characters) { return "g a\n# " + std::string(characters - 2, 'x') + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"; }

}  // namespace

TEST(ObjLoaderLimits, FatalWithoutTheOverride)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case { const char *name; std::string text; const char *message; };
  const Case cases[] = {
      {"long.obj", longLine(999), "DRUX error: OBJ line too long!"},
      {"order.obj", "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nv 0 0 1\nv 1 0 1\nv 0 1 1\nf 4 5 6\n",
       "DRUX error: OBJ data order error with groups in .*order\\.obj, line 6: .* 1 groups"},
      {"beyond-int.obj", "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999\n",
       "DRUX error: OBJ face index out of range in .*beyond-int\\.obj, line 5: f 1 2 99999999999"},
      {"hash.obj", seventeenCombinations(), "DRUX error: ERREUR: druxLoadOBJ out of hash!"},
      {"range.obj", "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "DRUX error: OBJ face refers to a missing record"},
      {"missing.obj", "data/no-such.obj", "DRUX error: error opening file: data/no-such.obj"},
  };
  for (const Case &c : cases) {
    std::string path = c.name == std::string("missing.obj") ? c.text : writeFile(c.name, c.text);
    EXPECT_EXIT(druxParseOBJ(path.c_str(), 0, nullptr), ::testing::ExitedWithCode(1), c.message)
        << c.name;
  }
}

TEST(ObjLoaderLimits, LineOf998CharactersIsAccepted)
{
  ObjModel *model = druxParseOBJ(writeFile("998.obj", longLine(998)).c_str(), 0, nullptr);
  EXPECT_EQ(model->groups[0]->triangleCount, 1);
}

// Under the override every limit still reports its message, and the loader
// stays inside its capacities and returns a usable model.
TEST(ObjLoaderLimits, OverrideReportsAndStaysInBounds)
{
  struct Case {
    const char *name;
    std::string text;
    const char *message;
    int groups, vertices, triangles;
  };
  const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  std::string manyVertices = "g a\n";
  manyVertices.reserve(16000000);
  for (int i = 0; i < 1000000; i++) manyVertices += "v 0 0 0\n";
  for (int i = 0; i < 333333; i++) {
    char face[64];
    snprintf(face, sizeof(face), "f %d %d %d\n", 3 * i + 1, 3 * i + 2, 3 * i + 3);
    manyVertices += face;
  }
  manyVertices += "f 1000000 1 2\n";   // would make the 1,000,000th vertex
  const Case cases[] = {
      {"long.obj", longLine(1200), "OBJ line too long!", 1, 3, 1},
      {"order.obj", "g a\n" + tri + "f 1 2 3\n" + tri + "f 4 5 6\n", "OBJ data order error with groups", 1, 3, 1},
      {"hash.obj", seventeenCombinations(), "ERREUR: druxLoadOBJ out of hash!", 1, 18, 16},
      {"range.obj", "g a\n" + tri + "f 1 2 4\nf 1 2 3\n", "OBJ face refers to a missing record", 1, 3, 1},
      {"negative.obj", "g a\n" + tri + "f -1 -2 -4\nf 1 2 3\n", "OBJ face refers to a missing record", 1, 3, 1},
      {"zero.obj", "g a\n" + tri + "f 0 1 2\nf 1 2 3\n", "OBJ face refers to a missing record", 1, 3, 1},
      {"beyond-int.obj", "g a\n" + tri + "f 1 2 2147483648\nf 1 2 3\n", "OBJ face index out of range", 1, 3, 1},
      {"later.obj", "g a\n" + tri + "f 1 2 3\ng b\n" + tri + "f 1 2 3\n", "OBJ face refers to a missing record", 2, 0, 0},
      {"texture-range.obj", "g a\n" + tri + "vt 0 0\nf 1/1 2/2 3/1\n", "OBJ face refers to a missing record", 1, 0, 0},
      {"unconverted.obj", "g a\n" + tri + "f 1 2 3\nf 1 2 x\n", "OBJ face not understood", 1, 3, 1},
      {"hexadecimal.obj", "g a\n" + tri + "f 0x1 2 3\n", "OBJ face not understood", 1, 0, 0},
      {"four-parts.obj", "g a\n" + tri + "vt 0 0\nvn 0 0 1\nf 1/1/1/1 2/1/1 3/1/1\n", "OBJ face not understood", 1, 0, 0},
      {"short-face.obj", "g a\n" + tri + "f 1 2\n", "OBJ face not understood", 1, 0, 0},
      {"records.obj", "g a\n" + repeat("v 0 0 0\n", 1000001), "OBJ group has more than 1000000 positions", 1, 0, 0},
      {"vertices.obj", manyVertices, "ERREUR: druxLoadmesh out of vertexbuffer", 1, 999999, 333333},
      {"missing.obj", "", "error opening file: ", 1, 0, 0},
  };
  for (const Case &c : cases) {
    std::string path = c.name == std::string("missing.obj") ? "data/no-such.obj" : writeFile(c.name, c.text);
    std::string err;
    ObjModel *model = loadWithOverride(path, &err);
    EXPECT_NE(err.find(std::string("DRUX error: ") + c.message), std::string::npos) << c.name << ": " << err;
    ASSERT_NE(model, nullptr) << c.name;
    ASSERT_EQ(model->groupCount, c.groups) << c.name;
    const Mesh *m = model->groups[model->groupCount - 1];
    ASSERT_NE(m, nullptr) << c.name;
    EXPECT_EQ(m->vertexCount, c.vertices) << c.name;
    EXPECT_EQ(m->triangleCount, c.triangles) << c.name;
    expectConsistent(m);
  }
}

TEST(ObjLoaderLimits, TriangleLimitUnderTheOverride)
{
  std::string text = "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\n" + repeat("f 1 2 3\n", 2000001);
  std::string err;
  ObjModel *model = loadWithOverride(writeFile("triangles.obj", text), &err);
  EXPECT_NE(err.find("DRUX error: OBJ group has more than 2000000 triangles"), std::string::npos);
  ASSERT_EQ(model->groupCount, 1);
  EXPECT_EQ(model->groups[0]->triangleCount, 2000000);
  EXPECT_EQ(model->groups[0]->vertexCount, 3);
}

TEST(FileHelpers, WholeFileSizeAndMissingFiles)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string text("ab\0cd\r\n", 7);
  std::string path = writeFile("bytes.bin", text);
  int size = -1;
  unsigned char *data = druxReadFile(path.c_str(), &size);
  ASSERT_EQ(size, 7);
  EXPECT_EQ(std::string((const char *)data, 7), text);
  free(data);
  EXPECT_EQ(druxFileSize(path.c_str()), 7);
  FILE *f = druxOpenFile(path.c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fgetc(f), 'a');
  fclose(f);
  EXPECT_EXIT(druxReadFile("data/none.bin"), ::testing::ExitedWithCode(1), "DRUX error: error opening file: data/none.bin");
  EXPECT_EXIT(druxFileSize("data/none.bin"), ::testing::ExitedWithCode(1), "error opening file: data/none.bin");
  EXPECT_EXIT(druxOpenFile("data/none.bin"), ::testing::ExitedWithCode(1), "error opening file: data/none.bin");
  // Under the override a missing file reads as empty.
  setOverride();
  ::testing::internal::CaptureStderr();
  size = -1;
  data = druxReadFile("data/none.bin", &size);
  ::testing::internal::GetCapturedStderr();
  clearOverride();
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(size, 0);
  free(data);
}
