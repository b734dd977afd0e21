// Fixed-function programs (see gles_fixed.h).
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include "gles_error.h"
#include "gles_fixed.h"
#include "gles_framebuffer.h"
#include "gles_program.h"   // glesEsCompile, glesEsLink
#include "gles_texture.h"   // glesTextureComplete

// Builds ES programs that reproduce the fixed-function texturing, coordinate generation and alpha
// test in use, and keeps them for reuse. glesFixedFeed reduces the current state to a
// GlesFixedKey, looks for a program with an equal key, and otherwise has glesFixedSource write
// both shader stages and build link them. Values such as matrices, planes and the alpha reference
// are not in the key; they are uniforms that the draw path feeds through the returned GlesFeed.
// Programs stay until glesFixedShutdown, and a new combination beyond the 48th is refused.
enum { MAX_PROGRAMS = 48, SOURCE_ROOM = 8192 };

struct FixedProgram {
  GlesFixedKey key;
  GlesFeed feed;
};

static struct {
  // Entries never move or get evicted before shutdown, so last, lastKey and the feeds handed out
  // can point straight into the array.
  FixedProgram programs[MAX_PROGRAMS];
  int count;
  GlesFeed *last;   // for the state the last key came from
  const GlesFixedKey *lastKey;
  // The primitive is an argument and not part of the dirty state, so a switch between points and
  // other primitives has to be noticed separately.
  int lastPoints;
} state;

// In the order of the GL comparison enums, which are consecutive from GL_NEVER, so an enum minus
// GL_NEVER is the index.
static const char *const COMPARE[] = {"false", "<", "==", "<=", ">", "!=", ">=", "true"};

void glesFixedKeyOf(GLenum mode, GlesFixedKey *key)
{
  // Keys are compared with memcmp over the whole struct, so whatever is not set below has to be
  // zero for equal states to match.
  memset(key, 0, sizeof(*key));
  const GlesServer &s = glesServer;
  int points = mode == GL_POINTS;
  int needsNormal = 0;
  for (int u = 0; u < GLES_UNITS; u++) {
    const GlesUnit &unit = s.unit[u];
    // The enabled target of highest precedence decides; an incomplete
    // texture there turns the unit off, as in GL.
    int target = 0;
    // An incomplete 3D texture does not fall back to an enabled 2D one; the unit gets no target at
    // all.
    if (unit.enable3D)
      target = glesTextureComplete(unit.texture3D, GL_TEXTURE_3D) ? 3 : 0;
    else if (unit.enable2D)
      target = glesTextureComplete(unit.texture2D, GL_TEXTURE_2D) ? 2 : 0;
    if (!target) continue;
    key->target[u] = (uint8_t)target;
    if (unit.envMode != GL_MODULATE)
      glesUnsupported("a texture environment mode other than GL_MODULATE is drawn as GL_MODULATE");
    if (points && (s.caps & GLES_CAP_POINT_SPRITE) && unit.coordReplace) {
      key->replace |= (uint8_t)(1u << u);
      // The point coordinate replaces the unit's texture coordinates, so generation modes would
      // have no effect and are kept out of the key.
      continue;
    }
    for (int c = 0; c < 4; c++)
      if (unit.genEnable & (1u << c)) {
        key->gen[u][c] = unit.genMode[c];
        if (unit.genMode[c] == GLES_GEN_SPHERE || unit.genMode[c] == GLES_GEN_REFLECTION) needsNormal = 1;
      }
  }
  // Zero is left for no test, and also for GL_ALWAYS, so both share one program. GL_GREATER is
  // four past GL_NEVER and gives 5, which later selects COMPARE[4], the > sign.
  if ((s.caps & GLES_CAP_ALPHA_TEST) && s.alphaFunc != GL_ALWAYS)
    key->alphaFunc = (uint8_t)(1 + (s.alphaFunc - GL_NEVER));
  // Set only when a normal is used, so that GL_NORMALIZE does not split otherwise equal states
  // into two programs.
  key->normalize = (uint8_t)(needsNormal && (s.caps & GLES_CAP_NORMALIZE));
  key->points = (uint8_t)points;
}

// Appends to a fixed buffer; the sources are far below its size.
struct Text {
  char *at;
  size_t room, used;
};

static void add(Text *t, const char *format, ...) __attribute__((format(printf, 2, 3)));

static void add(Text *t, const char *format, ...)
{
  if (t->used >= t->room) return;
  va_list args;
  va_start(args, format);
  int n = vsnprintf(t->at + t->used, t->room - t->used, format, args);
  va_end(args);
  // vsnprintf returns the length it wanted, so used can pass room. With room 10 and used 8, five
  // characters store one and a terminator, used becomes 13, and later calls return at once with
  // the text still terminated.
  if (n > 0) t->used += (size_t)n;
}

// The uniform names have to agree with glesBuiltinName, since glesFeedInit finds them by name.
// Each is declared only if the key calls for it, which keeps unneeded uniforms out of the feed.
void glesFixedSource(const GlesFixedKey *k, char *vertex, size_t vertexRoom, char *fragment, size_t fragmentRoom)
{
  int eye = 0, normal = 0, sphere = 0;
  for (int u = 0; u < GLES_UNITS; u++)
    for (int c = 0; c < 4; c++) {
      if (k->gen[u][c] == GLES_GEN_EYE) eye = 1;
      // Both modes start from the vector reflected at the vertex, which takes the eye-space
      // position as well as the normal.
      if (k->gen[u][c] == GLES_GEN_SPHERE || k->gen[u][c] == GLES_GEN_REFLECTION) eye = normal = 1;
      if (k->gen[u][c] == GLES_GEN_SPHERE) sphere = 1;
    }
  Text v = {vertex, vertexRoom, 0};
  add(&v, "#version 300 es\nprecision highp float;\n");
  // The locations are attribute slots: the draw path uses the slot number directly as the ES
  // attribute index, so these numbers and the GLES_ATTR_ values must stay equal.
  add(&v, "layout(location = 0) in vec4 gles_Vertex;\nlayout(location = 2) in vec4 gles_Color;\n");
  if (normal) add(&v, "layout(location = 1) in vec3 gles_Normal;\n");
  add(&v, "uniform mat4 gles_ModelViewProjectionMatrix;\n");
  if (eye) add(&v, "uniform mat4 gles_ModelViewMatrix;\n");
  if (normal) add(&v, "uniform mat3 gles_NormalMatrix;\n");
  add(&v, "out vec4 gles_FrontColor;\n");
  for (int u = 0; u < GLES_UNITS; u++) {
    if (!k->target[u] || (k->replace & (1u << u))) continue;
    add(&v, "layout(location = %d) in vec4 gles_MultiTexCoord%d;\n", GLES_ATTR_TEXCOORD0 + u, u);
    add(&v, "uniform mat4 gles_TextureMatrix%d;\nout vec4 gles_TexCoord%d;\n", u, u);
    int object = 0, eyePlane = 0;
    for (int c = 0; c < 4; c++) {
      object |= k->gen[u][c] == GLES_GEN_OBJECT;
      eyePlane |= k->gen[u][c] == GLES_GEN_EYE;
    }
    if (object) add(&v, "uniform vec4 gles_ObjectPlane%d[4];\n", u);
    if (eyePlane) add(&v, "uniform vec4 gles_EyePlane%d[4];\n", u);
  }
  add(&v, "void main()\n{\n  gl_Position = gles_ModelViewProjectionMatrix * gles_Vertex;\n");
  // Vertex colours are clamped, as GL clamps them for fixed function.
  add(&v, "  gles_FrontColor = clamp(gles_Color, 0.0, 1.0);\n");
  if (eye) add(&v, "  vec4 eye = gles_ModelViewMatrix * gles_Vertex;\n");
  if (normal) {
    add(&v, "  vec3 n = gles_NormalMatrix * gles_Normal;\n");
    if (k->normalize) add(&v, "  n = normalize(n);\n");
    add(&v, "  vec3 r = reflect(normalize(eye.xyz), n);\n");
    // The divisor of GL's sphere mapping. For r = (0, 0, 1) it is 2 * sqrt(4) = 4, so s and t
    // become 0 / 4 + 0.5, the middle of the map.
    if (sphere) add(&v, "  float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));\n");
  }
  // GLSL calls the third texture coordinate p, because r already belongs to the colour names.
  static const char coord[] = "stpq";
  for (int u = 0; u < GLES_UNITS; u++) {
    if (!k->target[u] || (k->replace & (1u << u))) continue;
    // Starts from the given coordinate so that components without generation keep their own value.
    add(&v, "  vec4 tc%d = gles_MultiTexCoord%d;\n", u, u);
    for (int c = 0; c < 4; c++) {
      switch (k->gen[u][c]) {
      case GLES_GEN_OBJECT: add(&v, "  tc%d.%c = dot(gles_ObjectPlane%d[%d], gles_Vertex);\n", u, coord[c], u, c); break;
      case GLES_GEN_EYE: add(&v, "  tc%d.%c = dot(gles_EyePlane%d[%d], eye);\n", u, coord[c], u, c); break;
      case GLES_GEN_SPHERE: add(&v, "  tc%d.%c = r.%c / m + 0.5;\n", u, coord[c], "xyzw"[c]); break;
      case GLES_GEN_REFLECTION: add(&v, "  tc%d.%c = r.%c;\n", u, coord[c], "xyzw"[c]); break;
      default: break;
      }
    }
    add(&v, "  gles_TexCoord%d = gles_TextureMatrix%d * tc%d;\n", u, u, u);
  }
  // ES has no fixed point size, and the size is undefined for points if the shader does not write
  // it.
  if (k->points) add(&v, "  gl_PointSize = 1.0;\n");
  add(&v, "}\n");

  Text f = {fragment, fragmentRoom, 0};
  add(&f, "#version 300 es\nprecision highp float;\nprecision highp sampler2D;\nprecision highp sampler3D;\n");
  add(&f, "in vec4 gles_FrontColor;\n");
  for (int u = 0; u < GLES_UNITS; u++) {
    if (!k->target[u]) continue;
    add(&f, "uniform sampler%dD gles_Texture%d;\n", k->target[u], u);
    if (!(k->replace & (1u << u))) add(&f, "in vec4 gles_TexCoord%d;\n", u);
  }
  if (k->alphaFunc) add(&f, "uniform float gles_AlphaRef;\n");
  add(&f, "layout(location = 0) out vec4 gles_FragData0;\nlayout(location = 1) out vec4 gles_FragData1;\n");
  add(&f, "void main()\n{\n  vec4 c = gles_FrontColor;\n");
  for (int u = 0; u < GLES_UNITS; u++) {
    if (!k->target[u]) continue;
    if (k->replace & (1u << u))
      add(&f, "  c *= texture(gles_Texture%d, %s);\n", u, k->target[u] == 3 ? "vec3(gl_PointCoord, 0.0)" : "gl_PointCoord");
    else if (k->target[u] == 3)
      add(&f, "  c *= textureProj(gles_Texture%d, gles_TexCoord%d);\n", u, u);
    else
      add(&f, "  c *= textureProj(gles_Texture%d, gles_TexCoord%d.xyw);\n", u, u);
  }
  if (k->alphaFunc) add(&f, "  if (!(c.a %s gles_AlphaRef)) discard;\n", COMPARE[k->alphaFunc - 1]);
  // Fixed function writes its colour to every draw buffer.
  add(&f, "  gles_FragData0 = c;\n  gles_FragData1 = c;\n}\n");
}

// A shader that failed is returned all the same; the link then fails, and build reports and cleans
// up there.
static GLuint compile(GLenum stage, const char *text)
{
  GLuint shader = glCreateShader(stage);
  std::string log;
  if (!glesEsCompile(shader, text, &log))
    fprintf(stderr, "gles: fixed-function %s stage did not compile: %s\n%s\n",
            stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log.c_str(), text);
  return shader;
}

static int build(FixedProgram *p)
{
  // Static to keep 16 KB off the stack, which also means that build cannot run twice at once.
  static char vertex[SOURCE_ROOM], fragment[SOURCE_ROOM];
  glesFixedSource(&p->key, vertex, sizeof(vertex), fragment, sizeof(fragment));
  GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  std::string log;
  int linked = glesEsLink(program, &log);
  // The shaders are still attached, so ES only marks them here and frees them when the program is
  // deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (!linked) {
    fprintf(stderr, "gles: fixed-function program did not link: %s\n", log.c_str());
    glDeleteProgram(program);
    return 0;
  }
  // Must name the same inputs that glesFixedSource declares for this key, because the draw path
  // supplies data for these slots alone.
  uint32_t attributes = (1u << GLES_ATTR_POSITION) | (1u << GLES_ATTR_COLOR);
  int normal = 0;
  for (int u = 0; u < GLES_UNITS; u++) {
    if (p->key.target[u] && !(p->key.replace & (1u << u))) attributes |= 1u << (GLES_ATTR_TEXCOORD0 + u);
    for (int c = 0; c < 4; c++)
      normal |= p->key.gen[u][c] == GLES_GEN_SPHERE || p->key.gen[u][c] == GLES_GEN_REFLECTION;
  }
  if (normal) attributes |= 1u << GLES_ATTR_NORMAL;
  glesFeedInit(&p->feed, program, attributes);
  // Each unit's sampler reads its unit, once and for all.
  glesUseEsProgram(program);
  // Sampler uniforms belong to the program object and keep their values, but setting them needs
  // the program in use, hence the bind just before.
  for (int u = 0; u < GLES_UNITS; u++) {
    if (!p->key.target[u]) continue;
    char name[24];
    snprintf(name, sizeof(name), "gles_Texture%d", u);
    glUniform1i(glGetUniformLocation(program, name), u);
  }
  return 1;
}

GlesFeed *glesFixedFeed(GLenum mode)
{
  int points = mode == GL_POINTS;
  // The usual path when nothing relevant changed: no key is built and no search is made. A null
  // last, left by a failure, forces the full path even with the dirty bit clear.
  if (state.last && !(glesDirty & GLES_DIRTY_FIXED) && points == state.lastPoints) return state.last;
  GlesFixedKey key;
  glesFixedKeyOf(mode, &key);
  glesDirty &= ~GLES_DIRTY_FIXED;
  state.lastPoints = points;
  for (int i = 0; i < state.count; i++)
    if (memcmp(&state.programs[i].key, &key, sizeof(key)) == 0) {
      state.lastKey = &state.programs[i].key;
      return state.last = &state.programs[i].feed;
    }
  if (state.count == MAX_PROGRAMS) {
    glesUnsupported("more fixed-function combinations than the layer keeps programs for");
    return state.last = nullptr;
  }
  FixedProgram *p = &state.programs[state.count];
  p->key = key;
  // The count has not been raised yet, so a failed build leaves its slot to be overwritten by the
  // next attempt.
  if (!build(p)) return state.last = nullptr;
  state.count++;
  state.lastKey = &p->key;
  return state.last = &p->feed;
}

// Relies on the key of the latest glesFixedFeed call, so it has to follow that call in the same
// draw. Units that are disabled or incomplete have no target in the key and do not count.
int glesFixedSamplesTarget(void)
{
  if (!state.last) return 0;
  const GlesFixedKey &key = *state.lastKey;
  for (int u = 0; u < GLES_UNITS; u++) {
    if (!key.target[u]) continue;
    const GlesUnit &unit = glesServer.unit[u];
    if (glesFramebufferHasTexture(key.target[u] == 3 ? unit.texture3D : unit.texture2D)) return 1;
  }
  return 0;
}

void glesFixedShutdown(void)
{
  for (int i = 0; i < state.count; i++) {
    // The shadow has to let go of the name before ES can hand it out again for another program.
    glesForgetEsProgram(state.programs[i].feed.program);
    glDeleteProgram(state.programs[i].feed.program);
  }
  // Also clears last and lastKey, which would otherwise point to entries whose programs are gone.
  memset(&state, 0, sizeof(state));
}
