// GLSL objects (see gles_program.h). Names are ES's own, shaders and
// programs sharing them as in ES and in ARB_shader_objects.
#include <stdio.h>
#include <string.h>
#include <memory>
#include <string>
#include <vector>
#include "gles_error.h"
#include "gles_framebuffer.h"
#include "gles_program.h"
#include "gles_translate.h"

namespace {

// Carries GLSL shader and program objects on top of ES, in one table indexed by ES name. Compiling
// translates the kept source first; linking pairs one vertex with one fragment shader, translates
// the fragment stage again where the pair needs it, and lists the uniforms as elements. Uniform
// calls write to the program's own store and go straight to ES when its base program is bound. For
// a draw, glesProgramFeed picks the base or an alpha-test variant, binds it and uploads the values
// it lacks, judged by serials. A program therefore has to be compiled, attached and linked, in
// that order, before it is used.
struct Shader {
  GLenum stage;
  std::string source;
  GlesTranslation translation;
  int compiled = 0;
  std::string log;
  int deleteFlag = 0;
  int attachments = 0;   // programs of the layer's it is attached to
};

// One uniform value: a uniform, or one element of a uniform array.
struct Element {
  // For an array this is the name with its index, such as "lights[2]", which is also what a
  // variant is asked for when its own location is looked up.
  std::string name;
  GLenum type;
  int components;
  int integer;
  // Counted in 32-bit words, not bytes: a vec3 at offset 4 takes words 4 to 6.
  size_t offset;      // into the program's values
  uint32_t serial;    // the program's counter when last set (0: never)
  GLint location;     // in the program itself (the engine's location)
};

// An ES program drawing the program: the program itself or a variant.
struct Linked {
  GlesFeed feed;
  std::vector<GLint> location;    // per element
  // Starts at 0, the same as the serial of an element not yet set. Such elements are not uploaded,
  // which is right because a fresh link starts its uniforms at zero, as values does.
  std::vector<uint32_t> synced;   // per element: the serial ES holds
  uint32_t syncedCounter = 0;     // every element is synced up to this
};

struct Program {
  std::vector<GLuint> shaders;
  int linked = 0, validated = 0, deleteFlag = 0;
  std::string log;
  Linked base;
  // The GL comparison functions are consecutive numbers, so GL_NEVER is slot 0, GL_LESS slot 1 and
  // GL_GREATER slot 4. An empty slot means that variant has not been built since the last link.
  std::unique_ptr<Linked> variants[8];   // by alpha function - GL_NEVER
  std::vector<Element> elements;
  std::vector<uint32_t> values;          // floats and ints, bit for bit
  std::vector<int> elementAt;            // base location -> element, or -1
  std::vector<int> samplers;             // elements that are samplers
  int renamed = 0;                       // a uniform's name got the ES-word prefix
  uint32_t counter = 0;
  // This text, fragmentSource and vertexVaryings are copies taken at a successful link. A variant
  // built later therefore matches that link even if the shader objects have been given other
  // source or deleted.
  std::string vertexText;      // translated vertex stage, for variants
  std::string fragmentSource;  // the fragment stage as written
  uint32_t vertexVaryings = 0;
  // Owned by the program: made in glesLinkProgram and deleted at the next link or with the
  // program. It is 0 when the attached fragment shader could be used as it is.
  GLuint privateFragment = 0;  // the fragment stage translated for this vertex stage
};

// A slot with both pointers null stands for a name the layer does not know; object() reports it as
// absent.
struct Object {
  std::unique_ptr<Shader> shader;
  std::unique_ptr<Program> program;
};

struct {
  std::vector<Object> objects;
  GLuint current;
} state;

Object *object(GLuint name)
{
  // Name 0 is refused here, so looking up the current program when none is in use gives null
  // without a test at the caller.
  if (name == 0 || name >= state.objects.size()) return nullptr;
  Object *o = &state.objects[name];
  return o->shader || o->program ? o : nullptr;
}

Shader *shaderOf(GLuint name)
{
  Object *o = object(name);
  return o ? o->shader.get() : nullptr;
}

Program *programOf(GLuint name)
{
  Object *o = object(name);
  return o ? o->program.get() : nullptr;
}

Object *slot(GLuint name)
{
  // Growing the table moves the Object entries, so a pointer to one must not be kept across this
  // call. Shader and Program pointers survive, because the entries just own them.
  if (name >= state.objects.size()) state.objects.resize((size_t)name + 32);
  return &state.objects[name];
}

void freeShader(GLuint name)
{
  glDeleteShader(name);
  state.objects[name].shader.reset();
}

// Takes back one attachment. A shader whose deletion was asked for while it was attached is freed
// here, when its last program lets go of it.
void release(GLuint name)
{
  Shader *s = shaderOf(name);
  if (!s) return;
  s->attachments--;
  if (s->deleteFlag && s->attachments <= 0) freeShader(name);
}

int componentsOf(GLenum type, int *integer)
{
  *integer = 0;
  switch (type) {
  case GL_FLOAT: return 1;
  case GL_FLOAT_VEC2: return 2;
  case GL_FLOAT_VEC3: return 3;
  case GL_FLOAT_VEC4: return 4;
  case GL_FLOAT_MAT2: return 4;
  case GL_FLOAT_MAT3: return 9;
  case GL_FLOAT_MAT4: return 16;
  case GL_INT_VEC2:
  case GL_BOOL_VEC2: *integer = 1; return 2;
  case GL_INT_VEC3:
  case GL_BOOL_VEC3: *integer = 1; return 3;
  case GL_INT_VEC4:
  case GL_BOOL_VEC4: *integer = 1; return 4;
  default: *integer = 1; return 1;   // int, bool and the samplers
  }
}

// One element's value given to the bound ES program at a location.
void upload(const Program *p, const Element &e, GLint location)
{
  // A variant can lack a uniform that the base has, since each link drops what it finds unused;
  // its location is then -1.
  if (location < 0) return;
  const void *data = &p->values[e.offset];
  const GLfloat *f = (const GLfloat *)data;
  const GLint *i = (const GLint *)data;
  switch (e.type) {
  case GL_FLOAT: glUniform1fv(location, 1, f); return;
  case GL_FLOAT_VEC2: glUniform2fv(location, 1, f); return;
  case GL_FLOAT_VEC3: glUniform3fv(location, 1, f); return;
  case GL_FLOAT_VEC4: glUniform4fv(location, 1, f); return;
  case GL_FLOAT_MAT2: glUniformMatrix2fv(location, 1, GL_FALSE, f); return;
  case GL_FLOAT_MAT3: glUniformMatrix3fv(location, 1, GL_FALSE, f); return;
  case GL_FLOAT_MAT4: glUniformMatrix4fv(location, 1, GL_FALSE, f); return;
  case GL_INT_VEC2:
  case GL_BOOL_VEC2: glUniform2iv(location, 1, i); return;
  case GL_INT_VEC3:
  case GL_BOOL_VEC3: glUniform3iv(location, 1, i); return;
  case GL_INT_VEC4:
  case GL_BOOL_VEC4: glUniform4iv(location, 1, i); return;
  default: glUniform1iv(location, 1, i); return;
  }
}

// The uniforms of a freshly linked program, element by element; the
// layer's own (gles_*) are fed by the draw path instead.
void readElements(Program *p, GLuint es)
{
  // A link resets the uniforms in GL, so the old values go too. The counter restarts together with
  // the serials, and initLinked clears the base's synced numbers to match.
  p->elements.clear();
  p->values.clear();
  p->elementAt.clear();
  p->samplers.clear();
  p->renamed = 0;
  p->counter = 0;
  GLint count = 0;
  glGetProgramiv(es, GL_ACTIVE_UNIFORMS, &count);
  for (GLint index = 0; index < count; index++) {
    char name[256];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(es, (GLuint)index, sizeof(name), &length, &size, &type, name);
    // Names with gles_x_ are the shader's own after renaming, so they stay in; other gles_ names
    // are skipped.
    if (strncmp(name, "gles_", 5) == 0 && strncmp(name, "gles_x_", 7) != 0) continue;
    p->renamed |= strncmp(name, "gles_x_", 7) == 0;
    // An array is reported once, as "lights[0]" with its size. The bracket is cut off so that the
    // loop can write the index itself: size 3 gives lights[0], lights[1] and lights[2].
    char *bracket = strchr(name, '[');
    if (bracket) *bracket = 0;
    for (GLint k = 0; k < size; k++) {
      Element e;
      if (bracket) {
        char element[280];
        snprintf(element, sizeof(element), "%s[%d]", name, (int)k);
        e.name = element;
      } else {
        e.name = name;
      }
      GLint location = glGetUniformLocation(es, e.name.c_str());
      if (location < 0) continue;
      e.type = type;
      e.location = location;
      e.components = componentsOf(type, &e.integer);
      e.offset = p->values.size();
      e.serial = 0;
      p->values.resize(p->values.size() + (size_t)e.components, 0);
      // Locations need not be dense, so gaps are filled with -1. The first element at location 5
      // makes a table of six entries with the first five unused.
      if ((size_t)location >= p->elementAt.size()) p->elementAt.resize((size_t)location + 1, -1);
      p->elementAt[(size_t)location] = (int)p->elements.size();
      // Taken before the push_back below, so the size is the index this element is about to get.
      if (type == GL_SAMPLER_2D || type == GL_SAMPLER_3D) p->samplers.push_back((int)p->elements.size());
      p->elements.push_back(e);
    }
  }
}

// The base takes over the locations recorded in the elements. A variant is a separate link whose
// locations may differ, so it is asked by name. The elements must already be read, since their
// number sizes both arrays.
void initLinked(Linked *l, const Program *p, GLuint es, uint32_t attributes)
{
  glesFeedInit(&l->feed, es, attributes);
  l->location.resize(p->elements.size());
  for (size_t e = 0; e < p->elements.size(); e++)
    l->location[e] = es == p->base.feed.program || l == &p->base
                         ? p->elements[e].location
                         : glGetUniformLocation(es, p->elements[e].name.c_str());
  l->synced.assign(p->elements.size(), 0);
  l->syncedCounter = 0;
}

void dropVariants(Program *p)
{
  for (auto &v : p->variants) {
    if (!v) continue;
    // Called before the delete, because ES may give a deleted name to a new program and a
    // remembered binding would then point to the wrong one.
    glesForgetEsProgram(v->feed.program);
    glDeleteProgram(v->feed.program);
    v.reset();
  }
}

// A new ES shader of the text; 0 when it does not compile, with ES's log
// in *log.
GLuint compileEs(GLenum stage, const std::string &text, std::string *log)
{
  GLuint shader = glCreateShader(stage);
  std::string message;
  // The shader passes to the caller on success. The caller's log is written just on failure, so a
  // message from an earlier stage survives a later stage that compiles.
  if (glesEsCompile(shader, text.c_str(), log ? &message : nullptr)) return shader;
  if (log) *log = message;
  glDeleteShader(shader);
  return 0;
}

// The variant of a linked program for an alpha test function.
Linked *variant(Program *p, GLenum func)
{
  // A reference to the slot, so the reset further down stores the result for the next request.
  // Failures leave it empty, and the next request with that function tries again.
  std::unique_ptr<Linked> &v = p->variants[func - GL_NEVER];
  if (v) return v.get();
  // The varyings are those of the linked vertex stage, so the new fragment stage fits the same
  // vertex text; func is what sets this variant apart from the base.
  GlesTranslateOptions options = {p->vertexVaryings, func};
  GlesTranslation fragment;
  std::string error, log;
  if (!glesTranslate(GL_FRAGMENT_SHADER, p->fragmentSource.c_str(), &options, &fragment, &error)) return nullptr;
  GLuint vs = compileEs(GL_VERTEX_SHADER, p->vertexText, &log);
  GLuint fs = compileEs(GL_FRAGMENT_SHADER, fragment.text, &log);
  if (!vs || !fs) {
    fprintf(stderr, "gles: the alpha-tested variant of a program did not compile: %s\n", log.c_str());
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return nullptr;
  }
  GLuint es = glCreateProgram();
  glAttachShader(es, vs);
  glAttachShader(es, fs);
  int linked = glesEsLink(es, nullptr);
  // Attached shaders are just marked by this and live on until the program is deleted, so there
  // are no shader names to keep for a variant.
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (!linked) {
    glDeleteProgram(es);
    return nullptr;
  }
  v.reset(new Linked);
  // The vertex text is the same as the base's, so its attributes are passed on unchanged.
  initLinked(v.get(), p, es, p->base.feed.attributes);
  return v.get();
}

// Gives the bound ES program of l every value set since it last got them.
void sync(Program *p, Linked *l)
{
  // The usual case at a draw with no uniform set since the last one: a single compare and no walk
  // over the elements. Otherwise the serials pick out the stale ones, so one changed uniform among
  // fifty costs one upload.
  if (l->syncedCounter == p->counter) return;
  for (size_t e = 0; e < p->elements.size(); e++) {
    const Element &el = p->elements[e];
    if (el.serial == l->synced[e]) continue;
    upload(p, el, l->location[e]);
    l->synced[e] = el.serial;
  }
  l->syncedCounter = p->counter;
}

// The program the engine's uniform calls go to, and its element at a
// location (null for -1 or a location the program does not have).
Program *currentProgram(void) { return programOf(state.current); }

Element *elementAt(Program *p, GLint location)
{
  if (!p || location < 0 || (size_t)location >= p->elementAt.size()) return nullptr;
  int e = p->elementAt[(size_t)location];
  return e < 0 ? nullptr : &p->elements[(size_t)e];
}

// Stores count elements' values from location on; returns how many
// elements were stored (and so whether the ES call may go through).
int store(GLint location, GLsizei count, int components, int integer, const void *data, int transpose)
{
  Program *p = currentProgram();
  // Location -1 is ignored without an error, as GL does for a uniform that was not found.
  // Returning 0 also keeps the caller from passing the call on to ES.
  if (!p || location < 0) return 0;
  Element *first = elementAt(p, location);
  if (!first) {
    glesSetError(GL_INVALID_OPERATION);
    return 0;
  }
  // Elements of an array stand next to each other in the list, so the walk steps the index and
  // does not rely on the ES locations being consecutive.
  int index = (int)(first - p->elements.data());
  // Raised once per call, so the elements written by one call share a serial. delivered() relies
  // on this step being exactly 1.
  p->counter++;
  const uint32_t *in = (const uint32_t *)data;
  for (GLsizei k = 0; k < count && (size_t)(index + k) < p->elements.size(); k++) {
    Element &e = p->elements[(size_t)(index + k)];
    if (e.components != components || e.integer != integer) {
      glesSetError(GL_INVALID_OPERATION);
      break;
    }
    uint32_t *out = &p->values[e.offset];
    if (transpose) {
      // The side follows from the component count: 16 gives 4, 9 gives 3 and 4 gives 2. The input
      // is row-major, so in a 3 x 3 the word in[1], row 0 and column 1, goes to out[3].
      int n = components == 16 ? 4 : components == 9 ? 3 : 2;
      for (int r = 0; r < n; r++)
        for (int c = 0; c < n; c++) out[c * n + r] = in[r * n + c];
    } else {
      memcpy(out, in, sizeof(uint32_t) * (size_t)components);
    }
    in += components;
    e.serial = p->counter;
  }
  return 1;
}

// After a uniform call: the program's base got it when it was bound
// (direct); a variant bound instead gets it here. Either is then synced
// for those elements.
void delivered(GLint location, GLsizei count, int direct)
{
  Program *p = currentProgram();
  Element *first = elementAt(p, location);
  if (!first) return;
  // Direct means the ES call has already reached the base, so nothing is uploaded again for it. If
  // neither the base nor a variant of this program is bound, l stays null.
  Linked *l = direct ? &p->base : nullptr;
  for (auto &v : p->variants)
    if (!direct && v && glesEsProgram() == v->feed.program) l = v.get();
  if (!l) return;   // synced at the next draw
  size_t index = (size_t)(first - p->elements.data());
  // store() has just raised the counter by 1. A program synced up to 6 when the counter is now 7
  // missed nothing else and may move to 7; one still at 4 has other stale elements, and moving it
  // would make sync() skip them.
  int wasSynced = l->syncedCounter == p->counter - 1;
  for (GLsizei k = 0; k < count && index + (size_t)k < p->elements.size(); k++) {
    const Element &e = p->elements[index + (size_t)k];
    if (!direct) upload(p, e, l->location[index + (size_t)k]);
    l->synced[index + (size_t)k] = e.serial;
  }
  if (wasSynced) l->syncedCounter = p->counter;
}

// Whether the ES program bound is the current program's base, whose
// locations are the engine's.
int baseBound(void)
{
  Program *p = currentProgram();
  return p && glesEsProgram() == p->base.feed.program;
}

// The slot is cleared last, since p points into it until then. Releasing a shader still attached
// in ES is fine, as ES keeps it until the program itself goes.
void deleteProgram(GLuint name)
{
  Program *p = programOf(name);
  if (!p) return;
  dropVariants(p);
  for (GLuint s : p->shaders) release(s);
  if (p->privateFragment) glDeleteShader(p->privateFragment);
  glesForgetEsProgram(name);
  glDeleteProgram(name);
  state.objects[name].program.reset();
}

}  // namespace

// ES's info log of a shader or a program; empty when it has none.
static std::string infoLog(GLuint name, int program)
{
  GLint length = 0;
  if (program)
    glGetProgramiv(name, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(name, GL_INFO_LOG_LENGTH, &length);
  // The length counts the terminating null, so 1 is an empty log.
  if (length <= 1) return std::string();
  std::vector<char> text((size_t)length, 0);
  if (program)
    glGetProgramInfoLog(name, length, nullptr, text.data());
  else
    glGetShaderInfoLog(name, length, nullptr, text.data());
  return text.data();
}

int glesEsCompile(GLuint shader, const char *text, std::string *log)
{
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  // Fetched on success as well, so warnings reach the caller.
  if (log) *log = infoLog(shader, 0);
  return ok != 0;
}

int glesEsLink(GLuint program, std::string *log)
{
  glLinkProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (log) *log = infoLog(program, 1);
  return ok != 0;
}

GLuint glesCurrentProgram(void) { return state.current; }

GLuint glesCreateShaderObject(GLenum type)
{
  if (type != GL_VERTEX_SHADER && type != GL_FRAGMENT_SHADER) {
    glesSetError(GL_INVALID_ENUM);
    return 0;
  }
  GLuint name = glCreateShader(type);
  if (!name) return 0;
  Object *o = slot(name);
  o->shader.reset(new Shader);
  o->shader->stage = type;
  return name;
}

void glesShaderSource(GLuint shader, GLsizei count, const char **strings, const GLint *lengths)
{
  Shader *s = shaderOf(shader);
  if (!s || count < 0 || (count > 0 && !strings)) {
    glesSetError(s ? GL_INVALID_VALUE : GL_INVALID_OPERATION);
    return;
  }
  s->source.clear();
  for (GLsizei i = 0; i < count; i++) {
    // A null string is passed over. A negative length, or no length array, means the string ends
    // at its null; with a length of 3, "abcdef" adds "abc".
    if (!strings[i]) continue;
    if (lengths && lengths[i] >= 0)
      s->source.append(strings[i], (size_t)lengths[i]);
    else
      s->source.append(strings[i]);
  }
}

void glesCompileShader(GLuint shader)
{
  Shader *s = shaderOf(shader);
  if (!s) {
    glesSetError(GL_INVALID_OPERATION);
    return;
  }
  // Cleared before translating, so a failure on the way out leaves the shader uncompiled with just
  // the new message.
  s->compiled = 0;
  s->log.clear();
  std::string error;
  // No options are given because the vertex stage it will be paired with is not known yet;
  // glesLinkProgram translates a fragment stage again when the pair needs it.
  if (!glesTranslate(s->stage, s->source.c_str(), nullptr, &s->translation, &error)) {
    s->log = "gles: " + error + "\n";
    return;
  }
  s->compiled = glesEsCompile(shader, s->translation.text.c_str(), &s->log);
}

GLuint glesCreateProgramObject(void)
{
  GLuint name = glCreateProgram();
  if (!name) return 0;
  Object *o = slot(name);
  o->program.reset(new Program);
  return name;
}

void glesAttachObject(GLuint program, GLuint shader)
{
  Program *p = programOf(program);
  Shader *s = shaderOf(shader);
  if (!p || !s) {
    glesSetError(GL_INVALID_OPERATION);
    return;
  }
  // Refusing a second attachment keeps the count at one per program, which release() needs to find
  // the last one.
  for (GLuint attached : p->shaders)
    if (attached == shader) {
      glesSetError(GL_INVALID_OPERATION);
      return;
    }
  // Noted in the layer's list alone. The ES program gets its shaders in glesLinkProgram, where the
  // fragment stage may be replaced by a private one.
  p->shaders.push_back(shader);
  s->attachments++;
}

void glesDetachObject(GLuint program, GLuint shader)
{
  Program *p = programOf(program);
  if (!p) {
    glesSetError(GL_INVALID_OPERATION);
    return;
  }
  for (size_t i = 0; i < p->shaders.size(); i++)
    if (p->shaders[i] == shader) {
      p->shaders.erase(p->shaders.begin() + (long)i);
      // ES may not have this shader: the program may not have been linked since it was attached,
      // or a private fragment shader stands in for it. Detaching one that is not attached would
      // raise an ES error, so the list is checked first.
      GLint attachedInEs = 0;
      GLuint list[8];
      glGetAttachedShaders(program, 8, &attachedInEs, list);
      for (GLint k = 0; k < attachedInEs; k++)
        if (list[k] == shader) glDetachShader(program, shader);
      release(shader);
      return;
    }
  glesSetError(GL_INVALID_OPERATION);
}

void glesDeleteObject(GLuint name)
{
  Object *o = object(name);
  if (!o) {
    // Deleting name 0 does nothing and is no error.
    if (name) glesSetError(GL_INVALID_VALUE);
    return;
  }
  if (o->shader) {
    o->shader->deleteFlag = 1;
    // While a program still has it attached, the shader stays usable and release() frees it later.
    if (o->shader->attachments <= 0) freeShader(name);
    return;
  }
  // The current program goes when it stops being current.
  if (name == state.current)
    o->program->deleteFlag = 1;
  else
    deleteProgram(name);
}

void glesLinkProgram(GLuint program)
{
  Program *p = programOf(program);
  if (!p) {
    glesSetError(GL_INVALID_OPERATION);
    return;
  }
  // Cleared first, so the early returns below leave the program unlinked with the reason in its
  // log. The variants go as well, since they were built from the previous link.
  p->linked = 0;
  p->log.clear();
  dropVariants(p);
  Shader *vs = nullptr, *fs = nullptr;
  GLuint vsName = 0, fsName = 0;
  for (GLuint name : p->shaders) {
    Shader *s = shaderOf(name);
    if (!s) continue;
    // A reference to one of the two pointers, so the same lines serve both stages. If it is
    // already set, the program has two shaders of that stage and the link is refused.
    Shader *&stage = s->stage == GL_VERTEX_SHADER ? vs : fs;
    if (stage) {
      p->log = "gles: one shader per stage is carried\n";
      return;
    }
    stage = s;
    (s->stage == GL_VERTEX_SHADER ? vsName : fsName) = name;
  }
  if (!vs || !fs) {
    // Fixed-function stages are not mixed with a shader of the other stage.
    p->log = "gles: a program needs a vertex and a fragment shader\n";
    return;
  }
  if (!vs->compiled || !fs->compiled) {
    p->log = "gles: an attached shader did not compile\n";
    return;
  }
  // ES attachments: the vertex stage, and the fragment stage as written or
  // translated again for what this vertex stage writes.
  GLint count = 0;
  GLuint list[8];
  glGetAttachedShaders(program, 8, &count, list);
  // A relink starts from a bare ES program. Whatever the last link attached, a private fragment
  // shader included, would otherwise sit beside the new shader of the same stage.
  for (GLint k = 0; k < count; k++) glDetachShader(program, list[k]);
  if (p->privateFragment) {
    glDeleteShader(p->privateFragment);
    p->privateFragment = 0;
  }
  glAttachShader(program, vsName);
  uint32_t vertexVaryings = vs->translation.varyings;
  // The bits the fragment stage reads and the vertex stage does not write. Fragment 0110 with
  // vertex 0010 leaves 0100, so the fragment stage is translated again; with vertex 0111 nothing
  // is left and the attached shader serves as it is.
  if (fs->translation.varyings & ~vertexVaryings) {
    // GL_ALWAYS here means the base program carries no alpha test; the other functions are left to
    // variant().
    GlesTranslateOptions options = {vertexVaryings, GL_ALWAYS};
    GlesTranslation fragment;
    std::string error;
    if (!glesTranslate(GL_FRAGMENT_SHADER, fs->source.c_str(), &options, &fragment, &error) ||
        !(p->privateFragment = compileEs(GL_FRAGMENT_SHADER, fragment.text, &p->log))) {
      // compileEs has already put ES's message in the log when the compile failed. An empty log
      // therefore leaves the translator's error to report.
      if (p->log.empty()) p->log = "gles: " + error + "\n";
      return;
    }
    glAttachShader(program, p->privateFragment);
  } else {
    glAttachShader(program, fsName);
  }
  if (!glesEsLink(program, &p->log)) return;
  p->vertexText = vs->translation.text;
  p->fragmentSource = fs->source;
  p->vertexVaryings = vertexVaryings;
  // Must come before initLinked, which sizes its arrays by the elements and copies their
  // locations. Marking the program linked comes last, once both are ready to use.
  readElements(p, program);
  initLinked(&p->base, p, program, vs->translation.attributes);
  p->linked = 1;
}

void glesValidateProgram(GLuint program)
{
  Program *p = programOf(program);
  if (!p) {
    glesSetError(GL_INVALID_OPERATION);
    return;
  }
  glValidateProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_VALIDATE_STATUS, &ok);
  p->validated = ok != 0;
}

void glesUseProgramObject(GLuint program)
{
  Program *p = programOf(program);
  // Program 0 passes and means no program. A refused call leaves the current program as it was.
  if (program && (!p || !p->linked)) {
    glesSetError(GL_INVALID_OPERATION);
    return;
  }
  GLuint previous = state.current;
  // The new program is made current before the old one is deleted. Setting the same program again
  // skips the delete, so one marked for deletion stays alive while in use.
  state.current = program;
  if (previous != program) {
    Program *old = programOf(previous);
    if (old && old->deleteFlag) deleteProgram(previous);
  }
  // Bound at once, so the uniform calls that follow go straight through.
  if (p) glesUseEsProgram(program);
}

GLuint glesGetHandle(GLenum pname)
{
  if (pname != GL_PROGRAM_OBJECT_ARB) {
    glesSetError(GL_INVALID_ENUM);
    return 0;
  }
  return state.current;
}

void glesGetObjectParameteriv(GLuint name, GLenum pname, GLint *params)
{
  Object *o = object(name);
  if (!o || !params) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  if (o->shader) {
    const Shader &s = *o->shader;
    switch (pname) {
    case GL_OBJECT_TYPE_ARB: *params = GL_SHADER_OBJECT_ARB; return;
    case GL_OBJECT_SUBTYPE_ARB: *params = (GLint)s.stage; return;
    case GL_OBJECT_DELETE_STATUS_ARB: *params = s.deleteFlag; return;
    case GL_OBJECT_COMPILE_STATUS_ARB: *params = s.compiled; return;
    // The reported length has room for the terminating null, so a log of 10 characters gives 11,
    // while an empty one gives 0.
    case GL_OBJECT_INFO_LOG_LENGTH_ARB: *params = s.log.empty() ? 0 : (GLint)s.log.size() + 1; return;
    case GL_OBJECT_SHADER_SOURCE_LENGTH_ARB: *params = s.source.empty() ? 0 : (GLint)s.source.size() + 1; return;
    default: glesSetError(GL_INVALID_ENUM); return;
    }
  }
  const Program &p = *o->program;
  switch (pname) {
  case GL_OBJECT_TYPE_ARB: *params = GL_PROGRAM_OBJECT_ARB; return;
  case GL_OBJECT_DELETE_STATUS_ARB: *params = p.deleteFlag; return;
  case GL_OBJECT_LINK_STATUS_ARB: *params = p.linked; return;
  case GL_OBJECT_VALIDATE_STATUS_ARB: *params = p.validated; return;
  case GL_OBJECT_INFO_LOG_LENGTH_ARB: *params = p.log.empty() ? 0 : (GLint)p.log.size() + 1; return;
  case GL_OBJECT_ATTACHED_OBJECTS_ARB: *params = (GLint)p.shaders.size(); return;
  // Counts the layer's own gles_ uniforms too, which keeps the count in step with the indices
  // glesGetActiveUniform passes on to ES.
  case GL_OBJECT_ACTIVE_UNIFORMS_ARB: glGetProgramiv(name, GL_ACTIVE_UNIFORMS, params); return;
  case GL_OBJECT_ACTIVE_UNIFORM_MAX_LENGTH_ARB: glGetProgramiv(name, GL_ACTIVE_UNIFORM_MAX_LENGTH, params); return;
  default: glesSetError(GL_INVALID_ENUM); return;
  }
}

void glesGetObjectParameterfv(GLuint name, GLenum pname, GLfloat *params)
{
  // Stays 0 when the query fails, so the caller then gets 0 besides the error.
  GLint value = 0;
  glesGetObjectParameteriv(name, pname, &value);
  if (params) *params = (GLfloat)value;
}

static void copyText(const std::string &text, GLsizei maxLength, GLsizei *length, char *out)
{
  GLsizei n = 0;
  if (out && maxLength > 0) {
    // One place is kept for the null: 10 characters into maxLength 4 copies 3 and reports a length
    // of 3, without the null.
    n = (GLsizei)text.size() < maxLength - 1 ? (GLsizei)text.size() : maxLength - 1;
    memcpy(out, text.data(), (size_t)n);
    out[n] = 0;
  }
  if (length) *length = n;
}

void glesGetInfoLog(GLuint name, GLsizei maxLength, GLsizei *length, char *infoLog)
{
  Object *o = object(name);
  if (!o) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  copyText(o->shader ? o->shader->log : o->program->log, maxLength, length, infoLog);
}

void glesGetAttachedObjects(GLuint program, GLsizei maxCount, GLsizei *count, GLuint *objects)
{
  Program *p = programOf(program);
  if (!p) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  GLsizei n = 0;
  // Read from the layer's list and not from ES, so shaders attached since the last link are shown
  // and a private fragment shader is not.
  for (GLuint s : p->shaders)
    if (n < maxCount && objects) objects[n++] = s;
  if (count) *count = n;
}

void glesGetShaderSource(GLuint shader, GLsizei maxLength, GLsizei *length, char *source)
{
  Shader *s = shaderOf(shader);
  if (!s) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  copyText(s->source, maxLength, length, source);
}

GLint glesGetUniformLocation(GLuint program, const char *name)
{
  Program *p = programOf(program);
  if (!p || !p->linked || !name) {
    glesSetError(GL_INVALID_OPERATION);
    return -1;
  }
  // The layer's own uniforms are not the engine's to set.
  if (strncmp(name, "gles_", 5) == 0) return -1;
  // With no renamed uniform in the program, the name can go to ES as it is and the translation is
  // saved.
  if (!p->renamed) return glGetUniformLocation(program, name);
  std::string renamed;
  return glGetUniformLocation(program, glesTranslatedName(name, &renamed));
}

void glesGetActiveUniform(GLuint program, GLuint index, GLsizei maxLength, GLsizei *length, GLint *size,
                          GLenum *type, char *name)
{
  if (!programOf(program)) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  // The name is fetched in full and changed back before it is cut to maxLength. gles_x_ is tested
  // first because such a name also begins with gles_; any other, such as gles_Foo, is shown as
  // gl_Foo.
  char es[256] = "";
  GLsizei n = 0;
  glGetActiveUniform(program, index, sizeof(es), &n, size, type, es);
  // The built-in matrices keep their GL names, the shader's own names theirs.
  std::string shown = strncmp(es, "gles_x_", 7) == 0 ? std::string(glesShaderName(es))
                      : strncmp(es, "gles_", 5) == 0  ? std::string("gl_") + (es + 5)
                                                      : std::string(es);
  copyText(shown, maxLength, length, name);
}

// A uniform's stored words as T: integers and floats each converted by value.
template <typename T> static void readUniform(GLuint program, GLint location, T *params)
{
  // Answered from the layer's store, so the result is right whichever ES program is bound and even
  // before the value has been uploaded.
  Program *p = programOf(program);
  Element *e = elementAt(p, location);
  if (!e || !params) {
    glesSetError(GL_INVALID_OPERATION);
    return;
  }
  for (int i = 0; i < e->components; i++) {
    // The word is copied into its own type before converting, so a stored float 2.5 read as an
    // integer gives 2 and not its bit pattern.
    uint32_t bits = p->values[e->offset + (size_t)i];
    if (e->integer) {
      GLint v;
      memcpy(&v, &bits, sizeof(v));
      params[i] = (T)v;
    } else {
      GLfloat v;
      memcpy(&v, &bits, sizeof(v));
      params[i] = (T)v;
    }
  }
}

void glesGetUniformfv(GLuint program, GLint location, GLfloat *params) { readUniform(program, location, params); }

void glesGetUniformiv(GLuint program, GLint location, GLint *params) { readUniform(program, location, params); }

void glesGetProgramivARB(GLenum target, GLenum pname, GLint *params)
{
  // ARB_vertex_program's query: no assembly program target is carried.
  (void)target;
  (void)pname;
  (void)params;
  glesSetError(GL_INVALID_ENUM);
}

// The uniform calls: kept, and passed through when the program's own ES
// program is bound (it is, right after glUseProgramObjectARB).
#define GLES_UNIFORM(suffix, n, ctype, integer, ...)                                  \
  void glesUniform##n##suffix(GLint location, __VA_ARGS__)                           \
  {                                                                                  \
    ctype v[n] = {GLES_UNIFORM_ARGS_##n};                                            \
    if (!store(location, 1, n, integer, v, 0)) return;                               \
    int direct = baseBound();                                                        \
    if (direct) glUniform##n##suffix##v(location, 1, v);                             \
    delivered(location, 1, direct);                                                  \
  }
#define GLES_UNIFORM_ARGS_1 v0
#define GLES_UNIFORM_ARGS_2 v0, v1
#define GLES_UNIFORM_ARGS_3 v0, v1, v2
#define GLES_UNIFORM_ARGS_4 v0, v1, v2, v3
// Each of these functions runs three steps in a fixed order: store() keeps the value and gives it
// a new serial, ES gets it directly if the base is bound, and delivered() marks it as synced.
// Marking before storing would record the old serial and cause a second upload at the next draw.
GLES_UNIFORM(f, 1, GLfloat, 0, GLfloat v0)
GLES_UNIFORM(f, 2, GLfloat, 0, GLfloat v0, GLfloat v1)
GLES_UNIFORM(f, 3, GLfloat, 0, GLfloat v0, GLfloat v1, GLfloat v2)
GLES_UNIFORM(f, 4, GLfloat, 0, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3)
GLES_UNIFORM(i, 1, GLint, 1, GLint v0)
GLES_UNIFORM(i, 2, GLint, 1, GLint v0, GLint v1)
GLES_UNIFORM(i, 3, GLint, 1, GLint v0, GLint v1, GLint v2)
GLES_UNIFORM(i, 4, GLint, 1, GLint v0, GLint v1, GLint v2, GLint v3)

#define GLES_UNIFORM_V(suffix, n, ctype, integer)                                     \
  void glesUniform##n##suffix##v(GLint location, GLsizei count, const ctype *v)       \
  {                                                                                  \
    if (count < 0 || !store(location, count, n, integer, v, 0)) return;              \
    int direct = baseBound();                                                        \
    if (direct) glUniform##n##suffix##v(location, count, v);                         \
    delivered(location, count, direct);                                              \
  }
GLES_UNIFORM_V(f, 1, GLfloat, 0)
GLES_UNIFORM_V(f, 2, GLfloat, 0)
GLES_UNIFORM_V(f, 3, GLfloat, 0)
GLES_UNIFORM_V(f, 4, GLfloat, 0)
GLES_UNIFORM_V(i, 1, GLint, 1)
GLES_UNIFORM_V(i, 2, GLint, 1)
GLES_UNIFORM_V(i, 3, GLint, 1)
GLES_UNIFORM_V(i, 4, GLint, 1)

#define GLES_UNIFORM_MATRIX(n, components)                                                       \
  void glesUniformMatrix##n##fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *v) \
  {                                                                                              \
    if (count < 0 || !store(location, count, components, 0, v, transpose)) return;                 \
    int direct = baseBound();                                                                    \
    if (direct) glUniformMatrix##n##fv(location, count, transpose, v);                           \
    delivered(location, count, direct);                                                          \
  }
GLES_UNIFORM_MATRIX(2, 4)
GLES_UNIFORM_MATRIX(3, 9)
GLES_UNIFORM_MATRIX(4, 16)

int glesProgramSamplesTarget(GLuint program)
{
  // Tells whether a sampler of the program points at a unit whose texture belongs to a
  // framebuffer. The units come from the stored uniform values, so a sampler that was not set
  // counts as unit 0.
  Program *p = programOf(program);
  if (!p) return 0;
  for (int index : p->samplers) {
    const Element &e = p->elements[(size_t)index];
    GLenum target = e.type == GL_SAMPLER_3D ? GL_TEXTURE_3D : GL_TEXTURE_2D;
    GLint unit;
    memcpy(&unit, &p->values[e.offset], sizeof(unit));
    // The engine can store any integer in a sampler, and this one is used as an array index below.
    if (unit < 0 || unit >= GLES_UNITS) continue;
    const GlesUnit &u = glesServer.unit[unit];
    if (glesFramebufferHasTexture(target == GL_TEXTURE_3D ? u.texture3D : u.texture2D)) return 1;
  }
  return 0;
}

GlesFeed *glesProgramFeed(GLuint program, GLenum alphaFunc)
{
  Program *p = programOf(program);
  if (!p || !p->linked) {
    glesSetError(GL_INVALID_OPERATION);
    return nullptr;
  }
  Linked *l = &p->base;
  if (alphaFunc != GL_ALWAYS) {
    l = variant(p, alphaFunc);
    if (!l) {
      glesUnsupported("the alpha-tested variant of a program could not be built; drawn without the test");
      l = &p->base;
    }
  }
  // Binding comes before sync(), because the uploads go to whichever ES program is bound. When a
  // variant could not be built, l is the base again and that is what gets bound and synced.
  glesUseEsProgram(l->feed.program);
  sync(p, l);
  return &l->feed;
}

void glesProgramShutdown(void)
{
  // Programs go first, since deleting one releases its shaders and frees those already marked for
  // deletion. The second loop then frees the shaders that remain, and the table is emptied last
  // because both loops look names up in it.
  for (size_t name = 0; name < state.objects.size(); name++) {
    Object &o = state.objects[name];
    if (o.program) deleteProgram((GLuint)name);
  }
  for (size_t name = 0; name < state.objects.size(); name++)
    if (state.objects[name].shader) freeShader((GLuint)name);
  state.objects.clear();
  state.current = 0;
}
