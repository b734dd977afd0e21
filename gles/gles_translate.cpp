// GLSL 1.10 to "#version 300 es" (see gles_translate.h). A token pass over
// the source: comments dropped (line breaks kept, so compiler messages
// name the shader's own lines), preprocessor lines kept (#version and
// #extension dropped), identifiers looked up and replaced.
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include "gles_draw.h"   // GLES_U_*, glesBuiltinName
#include "gles_translate.h"

namespace {

// Turns one GLSL 1.10 stage into GLSL ES 3.00 by a single pass over its characters, followed by
// assembly of the final text. The scan appends translated code to a body and records, in bit masks
// and flags, which built-ins the shader mentions. Identifiers, in plain code and in macro
// definitions alike, go through one lookup that may also consume an index or empty parentheses
// after the word. Declarations depend on those masks, so the header is written after the scan and
// placed before the body, and a generated main is added behind it. The first failure stops the
// scan and leaves the caller's translation untouched.
enum { INDEXED_MAX = 8 };

// State of a single translation. src is borrowed and has to outlive the scan; at is the read
// position and stays within size. The masks and flags collect what the body needs declared or
// appended, so code that emits a gles_ name must also set the matching bit, or the output uses an
// undeclared name.
struct Translator {
  GLenum stage;
  const GlesTranslateOptions *options;
  const char *src;
  size_t at, size;
  std::string body;
  std::string *error;
  uint32_t attributes = 0;
  uint64_t uniforms = 0;
  uint32_t varyings = 0;       // written (vertex) or read (fragment)
  int writesFragColor = 0;
  int writesBackColor = 0;
  int failed = 0;

  int vertex() const { return stage == GL_VERTEX_SHADER; }

  // Keeps the first message and ignores later ones. It does not unwind: callers return by
  // themselves, and the scanning loops end because they test failed. The format needs exactly one
  // %s, and text beyond 199 characters is cut off.
  void fail(const char *format, const char *what)
  {
    if (failed) return;
    failed = 1;
    char text[200];
    snprintf(text, sizeof(text), format, what);
    *error = text;
  }
};

// Identifiers of "#version 300 es" that GLSL 1.10 leaves to the shader:
// a shader's own use of one is renamed.
const char *const ES_WORDS[] = {
  "layout", "centroid", "flat", "smooth", "invariant", "uint", "uvec2", "uvec3", "uvec4", "mat2x2", "mat2x3",
  "mat2x4", "mat3x2", "mat3x3", "mat3x4", "mat4x2", "mat4x3", "mat4x4", "sampler2DArray", "sampler2DArrayShadow",
  "samplerCubeShadow", "isampler2D", "isampler3D", "isamplerCube", "isampler2DArray", "usampler2D", "usampler3D",
  "usamplerCube", "usampler2DArray", "sample", "patch", "resource", "coherent", "restrict", "readonly", "writeonly",
  "atomic_uint", "noperspective", "subroutine", "common", "partition", "active", "filter", "superp", "samplerBuffer",
  "texture", "textureLod", "textureProj", "textureProjLod", "textureOffset", "texelFetch", "textureSize",
  "textureGrad", "round", "roundEven", "trunc", "isnan", "isinf", "sinh", "cosh", "tanh", "asinh", "acosh", "atanh",
  "modf", "determinant", "inverse", "transpose", "outerProduct", "floatBitsToInt", "floatBitsToUint",
  "intBitsToFloat", "uintBitsToFloat", "packSnorm2x16", "unpackSnorm2x16", "packUnorm2x16", "unpackUnorm2x16",
  "packHalf2x16", "unpackHalf2x16",
};

// Texture lookups of GLSL 1.10 and their ES names.
const struct {
  // Matched against whole words, so the order of entries does not matter and "texture2D" cannot
  // catch "texture2DLod".
  const char *from, *to;
} TEXTURE_FUNCTIONS[] = {
  {"texture2D", "texture"},         {"texture3D", "texture"},         {"textureCube", "texture"},
  {"texture2DLod", "textureLod"},   {"texture3DLod", "textureLod"},   {"textureCubeLod", "textureLod"},
  {"texture2DProj", "textureProj"}, {"texture3DProj", "textureProj"}, {"texture2DProjLod", "textureProjLod"},
  {"texture3DProjLod", "textureProjLod"},
};

// Built-ins ES has under the same name.
const char *const ES_BUILTINS[] = {
  "gl_Position", "gl_PointSize", "gl_FragCoord", "gl_FrontFacing", "gl_PointCoord", "gl_FragDepth",
  "gl_DepthRange", "gl_MaxVertexAttribs", "gl_MaxVertexTextureImageUnits", "gl_MaxCombinedTextureImageUnits",
  "gl_MaxTextureImageUnits", "gl_MaxDrawBuffers",
};

// The cast matters for bytes above 127: where char is signed they would be negative, which the
// ctype functions do not accept.
int isIdentStart(char c) { return isalpha((unsigned char)c) || c == '_'; }
int isIdentChar(char c) { return isalnum((unsigned char)c) || c == '_'; }

// Past spaces and tabs (not line breaks) from i.
size_t skipBlank(const Translator &t, size_t i)
{
  while (i < t.size && (t.src[i] == ' ' || t.src[i] == '\t')) i++;
  // May equal t.size, so callers check the bound before reading the character there.
  return i;
}

// A constant index "[ digits ]" at i: its value, and i moved past it;
// -1 when there is none.
int constantIndex(const Translator &t, size_t *i)
{
  // Works on a copy, so a failed match leaves the caller's position where it was. "[ 3 ]" gives 3;
  // "[i]", "[]" and "[1+1]" give -1.
  size_t j = skipBlank(t, *i);
  if (j >= t.size || t.src[j] != '[') return -1;
  j = skipBlank(t, j + 1);
  int value = 0, digits = 0;
  // Three digits at most keep the value from overflowing. "[1000]" stops after 100, finds a 0
  // where ] is expected and gives -1.
  while (j < t.size && isdigit((unsigned char)t.src[j]) && digits < 3) {
    value = value * 10 + (t.src[j] - '0');
    j++;
    digits++;
  }
  j = skipBlank(t, j);
  if (!digits || j >= t.size || t.src[j] != ']') return -1;
  *i = j + 1;
  return value;
}

// Looks ahead without consuming anything, since i is a copy.
int followedByCall(const Translator &t, size_t i)
{
  i = skipBlank(t, i);
  return i < t.size && t.src[i] == '(';
}

// Setting the bit and emitting the name together ensures that a matrix used in the body is also
// declared in the header.
void addUniform(Translator &t, int which, std::string &out)
{
  char name[40];
  t.uniforms |= 1ull << which;
  out += glesBuiltinName(which, name, sizeof(name));
}

// One identifier at t.at (already read as word); appends its translation
// and moves t.at past what it consumed.
void identifier(Translator &t, const std::string &word, std::string &out)
{
  // The tests below run from specific to general, and the first match returns. Replacements go
  // straight to the output and are not looked up again.
  const char *w = word.c_str();
  // Frees the name main for the generated one, which calls this function.
  if (word == "main") {
    out += "gles_main";
    return;
  }
  if (word == "attribute") {
    if (!t.vertex()) t.fail("%s in a fragment shader", w);
    out += "in";
    return;
  }
  if (word == "varying") {
    out += t.vertex() ? "out" : "in";
    return;
  }
  // The emitted "texture" is also in ES_WORDS, but is not prefixed because output is not
  // rescanned. A shader's own identifier "texture" becomes gles_x_texture further down, so the two
  // stay apart.
  for (const auto &f : TEXTURE_FUNCTIONS)
    if (word == f.from) {
      out += f.to;
      return;
    }
  // The call becomes a parenthesised product, so it keeps its meaning inside a larger expression.
  // Both the position attribute and the combined matrix have to be marked here, as neither name
  // appears in the source.
  if (word == "ftransform" && t.vertex() && followedByCall(t, t.at)) {
    size_t i = skipBlank(t, t.at) + 1;
    i = skipBlank(t, i);
    if (i >= t.size || t.src[i] != ')') return t.fail("%s takes no arguments", w);
    t.at = i + 1;
    t.attributes |= 1u << GLES_ATTR_POSITION;
    t.uniforms |= 1ull << GLES_U_MVP;
    out += "(gles_ModelViewProjectionMatrix * gles_Vertex)";
    return;
  }
  // Names without the gl_ prefix belong to the shader or the language. They pass through unchanged
  // unless ES_WORDS lists them.
  if (strncmp(w, "gl_", 3) != 0) {
    for (const char *es : ES_WORDS)
      if (word == es) {
        out += "gles_x_";
        break;
      }
    out += word;
    return;
  }
  for (const char *es : ES_BUILTINS)
    if (word == es) {
      out += word;
      return;
    }
  if (word == "gl_ModelViewMatrix") return addUniform(t, GLES_U_MODELVIEW, out);
  if (word == "gl_ProjectionMatrix") return addUniform(t, GLES_U_PROJECTION, out);
  if (word == "gl_ModelViewProjectionMatrix") return addUniform(t, GLES_U_MVP, out);
  if (word == "gl_NormalMatrix") return addUniform(t, GLES_U_NORMAL, out);
  if (word == "gl_TextureMatrix") {
    // Moves t.at past the brackets, turning the array element into a separate uniform:
    // gl_TextureMatrix[2] becomes the single name for GLES_U_TEXTURE0 + 2. A variable index has no
    // such name and fails.
    int n = constantIndex(t, &t.at);
    if (n < 0 || n >= INDEXED_MAX) return t.fail("%s needs a constant index below 8", w);
    return addUniform(t, GLES_U_TEXTURE0 + n, out);
  }
  if (word == "gl_TexCoord") {
    int n = constantIndex(t, &t.at);
    if (n < 0 || n >= INDEXED_MAX) return t.fail("%s needs a constant index below 8", w);
    // Set n has bit n + 1, because bit 0 is the colour: for n = 3, 2 << 3 is 16.
    uint32_t bit = GLES_VARYING_TEXCOORD0 << n;
    char name[32];
    // A vertex stage defines the varying by mentioning it. A fragment stage may declare it as an
    // input just when the vertex stage outputs it, as ES refuses to link a used input that has no
    // matching output.
    if (t.vertex() || (t.options->vertexVaryings & bit)) {
      t.varyings |= bit;
      snprintf(name, sizeof(name), "gles_TexCoord%d", n);
      out += name;
    } else {
      // Not written by the vertex stage: the point sprite's coordinate.
      out += "vec4(gl_PointCoord, 0.0, 1.0)";
    }
    return;
  }
  if (t.vertex()) {
    if (word == "gl_Vertex") {
      t.attributes |= 1u << GLES_ATTR_POSITION;
      out += "gles_Vertex";
      return;
    }
    if (word == "gl_Normal") {
      t.attributes |= 1u << GLES_ATTR_NORMAL;
      out += "gles_Normal";
      return;
    }
    if (word == "gl_Color") {
      t.attributes |= 1u << GLES_ATTR_COLOR;
      out += "gles_Color";
      return;
    }
    // Sixteen characters of prefix plus one digit. The length test rejects names with further
    // characters after the digit.
    if (word.size() == 17 && strncmp(w, "gl_MultiTexCoord", 16) == 0 && w[16] >= '0' && w[16] <= '7') {
      t.attributes |= 1u << (GLES_ATTR_TEXCOORD0 + (w[16] - '0'));
      out += "gles_MultiTexCoord";
      out += w[16];
      return;
    }
    if (word == "gl_FrontColor") {
      t.varyings |= GLES_VARYING_COLOR;
      out += "gles_FrontColor";
      return;
    }
    if (word == "gl_BackColor") {
      // Two-sided colour is off in the engine: the back colour goes nowhere.
      t.writesBackColor = 1;
      // Still needs a declaration, so the flag makes the header add an ordinary global for it.
      out += "gles_BackColor";
      return;
    }
  } else {
    if (word == "gl_Color") {
      if (t.options->vertexVaryings & GLES_VARYING_COLOR) {
        t.varyings |= GLES_VARYING_COLOR;
        out += "gles_FrontColor";
      } else {
        // A constant stands in for the missing input, so no varying bit is set and nothing is
        // declared.
        out += "vec4(0.0)";
      }
      return;
    }
    if (word == "gl_FragColor") {
      // Makes the generated main copy output 0 to output 1. Writing gl_FragData[0] does not set
      // it, so the two outputs then stay independent.
      t.writesFragColor = 1;
      out += "gles_FragData0";
      return;
    }
    if (word == "gl_FragData") {
      int n = constantIndex(t, &t.at);
      if (n < 0 || n >= 2) return t.fail("%s needs a constant index of 0 or 1 (two draw buffers)", w);
      out += n ? "gles_FragData1" : "gles_FragData0";
      return;
    }
  }
  // Reached by gl_ names no branch took, including ones that belong to the other stage, such as
  // gl_Vertex in a fragment shader.
  t.fail("%s is not carried by the layer", w);
}

// A preprocessor line starting at t.at ('#'), through its continuation
// lines; appended to the body (translated where it defines a macro).
void directive(Translator &t)
{
  size_t end = t.at;
  while (end < t.size && t.src[end] != '\n') {
    // Steps over the backslash here and the line break below, so a continued directive is taken as
    // one piece.
    if (t.src[end] == '\\' && end + 1 < t.size && t.src[end + 1] == '\n') end++;
    end++;
  }
  std::string line(t.src + t.at, end - t.at);
  size_t k = 1;
  while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) k++;
  // k and nameEnd count from the # at t.at; adding t.at turns them back into source positions.
  size_t nameEnd = k;
  while (nameEnd < line.size() && isIdentChar(line[nameEnd])) nameEnd++;
  std::string name = line.substr(k, nameEnd - k);
  // Line breaks inside the directive are kept for the line count.
  size_t breaks = 0;
  for (char c : line) breaks += c == '\n';
  if (name == "version" || name == "extension") {
    // A dropped directive leaves just its inner line breaks: one continued over two lines leaves
    // one. The final break is still unread and is copied by scan.
    t.body.append(breaks, '\n');
  } else if (name == "define") {
    // The macro's name stays; its replacement text is translated.
    size_t i = skipBlank(t, t.at + nameEnd);
    while (i < end && isIdentChar(t.src[i])) i++;
    t.body.append(t.src + t.at, i - t.at);
    size_t stop = end;
    t.at = i;
    // Parameters of a function-like macro pass through here along with the replacement text, so a
    // parameter named "sample" gets the same prefix in both places.
    while (t.at < stop && !t.failed) {
      char c = t.src[t.at];
      if (isIdentStart(c)) {
        size_t s = t.at;
        while (t.at < stop && isIdentChar(t.src[t.at])) t.at++;
        identifier(t, std::string(t.src + s, t.at - s), t.body);
      } else {
        t.body += c;
        t.at++;
      }
    }
  } else {
    t.body += line;
  }
  // Leaves t.at on the line break, which scan needs to see to set lineStart again.
  t.at = end;
}

void scan(Translator &t)
{
  // Stays 1 across leading blanks, so an indented # still opens a directive; any other character
  // clears it until the next line break.
  int lineStart = 1;
  while (t.at < t.size && !t.failed) {
    char c = t.src[t.at];
    if (c == '\n') {
      t.body += c;
      t.at++;
      lineStart = 1;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      t.body += c;
      t.at++;
      continue;
    }
    if (c == '#' && lineStart) {
      directive(t);
      continue;
    }
    lineStart = 0;
    if (c == '/' && t.at + 1 < t.size && t.src[t.at + 1] == '/') {
      while (t.at < t.size && t.src[t.at] != '\n') t.at++;
      continue;
    }
    if (c == '/' && t.at + 1 < t.size && t.src[t.at + 1] == '*') {
      t.at += 2;
      t.body += ' ';
      while (t.at + 1 < t.size && !(t.src[t.at] == '*' && t.src[t.at + 1] == '/')) {
        if (t.src[t.at] == '\n') t.body += '\n';
        t.at++;
      }
      if (t.at + 1 >= t.size) return t.fail("%s", "a comment is not closed");
      t.at += 2;
      continue;
    }
    if (isIdentStart(c)) {
      size_t s = t.at;
      while (t.at < t.size && isIdentChar(t.src[t.at])) t.at++;
      // t.at is already past the word, which is where the lookup expects to find a following index
      // or parenthesis.
      identifier(t, std::string(t.src + s, t.at - s), t.body);
      continue;
    }
    // Numbers are taken whole so that their letters are not looked up as identifiers. In "1.5e-3"
    // the minus belongs to the number because an e precedes it; in "1.5-x" it ends the number.
    if (isdigit((unsigned char)c) || (c == '.' && t.at + 1 < t.size && isdigit((unsigned char)t.src[t.at + 1]))) {
      size_t s = t.at;
      while (t.at < t.size) {
        char d = t.src[t.at];
        if (isIdentChar(d) || d == '.') {
          t.at++;
        } else if ((d == '+' || d == '-') && (t.src[t.at - 1] == 'e' || t.src[t.at - 1] == 'E')) {
          t.at++;
        } else {
          break;
        }
      }
      t.body.append(t.src + s, t.at - s);
      continue;
    }
    t.body += c;
    t.at++;
  }
}

// In the order of GL's consecutive comparison constants, so the function minus GL_NEVER is the
// index: GL_GREATER gives 4, ">".
const char *const COMPARE[] = {"false", "<", "==", "<=", ">", "!=", ">=", "true"};

}  // namespace

const char *glesTranslatedName(const char *name, std::string *buffer)
{
  // Only the leading identifier is compared: for "sample[2].x" the stem is 6 long and matches
  // "sample", giving "gles_x_sample[2].x", while "samples" does not match.
  size_t stem = 0;
  while (name[stem] && isIdentChar(name[stem])) stem++;
  for (const char *es : ES_WORDS)
    if (strlen(es) == stem && strncmp(es, name, stem) == 0) {
      *buffer = std::string("gles_x_") + name;
      // Points into *buffer, so the result is valid until the caller changes or destroys that
      // string.
      return buffer->c_str();
    }
  return name;
}

const char *glesShaderName(const char *translated)
{
  // Returns a pointer into the argument, without a copy; 7 is the length of "gles_x_".
  return strncmp(translated, "gles_x_", 7) == 0 ? translated + 7 : translated;
}

int glesTranslate(GLenum stage, const char *source, const GlesTranslateOptions *options, GlesTranslation *out,
                  std::string *error)
{
  // Used for null options: all varyings count as written by the vertex stage, and there is no
  // alpha test.
  static const GlesTranslateOptions none = {0xFFFFFFFFu, GL_ALWAYS};
  Translator t;
  t.stage = stage;
  t.options = options ? options : &none;
  t.src = source ? source : "";
  t.at = 0;
  t.size = strlen(t.src);
  t.error = error;
  scan(t);
  // Nothing in *out has been changed yet, so a failed call leaves an earlier result intact.
  if (t.failed) return 0;

  std::string &o = out->text;
  o = "#version 300 es\nprecision highp float;\nprecision highp int;\n"
      "precision highp sampler2D;\nprecision highp sampler3D;\n";
  char line[96];
  if (t.vertex()) {
    // Indexed by slot number, so both tables rely on position, normal and colour being slots 0, 1
    // and 2. Changing those slots means reordering the tables.
    static const char *const names[] = {"gles_Vertex", "gles_Normal", "gles_Color"};
    static const char *const types[] = {"vec4", "vec3", "vec4"};
    for (int slot = 0; slot < 3; slot++)
      if (t.attributes & (1u << slot)) {
        snprintf(line, sizeof(line), "layout(location = %d) in %s %s;\n", slot, types[slot], names[slot]);
        o += line;
      }
    for (int n = 0; n < INDEXED_MAX; n++)
      if (t.attributes & (1u << (GLES_ATTR_TEXCOORD0 + n))) {
        snprintf(line, sizeof(line), "layout(location = %d) in vec4 gles_MultiTexCoord%d;\n", GLES_ATTR_TEXCOORD0 + n,
                 n);
        o += line;
      }
    if (t.varyings & GLES_VARYING_COLOR) o += "out vec4 gles_FrontColor;\n";
    if (t.writesBackColor) o += "vec4 gles_BackColor;\n";
  } else {
    if (t.varyings & GLES_VARYING_COLOR) o += "in vec4 gles_FrontColor;\n";
    o += "layout(location = 0) out vec4 gles_FragData0;\nlayout(location = 1) out vec4 gles_FragData1;\n";
  }
  for (int n = 0; n < INDEXED_MAX; n++)
    if (t.varyings & (GLES_VARYING_TEXCOORD0 << n)) {
      snprintf(line, sizeof(line), "%s vec4 gles_TexCoord%d;\n", t.vertex() ? "out" : "in", n);
      o += line;
    }
  // Values outside GL's comparison range count as no test, which also keeps the later COMPARE
  // index within the table.
  int alpha = !t.vertex() && t.options->alphaFunc != GL_ALWAYS && t.options->alphaFunc >= GL_NEVER &&
              t.options->alphaFunc <= GL_ALWAYS;
  // Has to come before the loop below, which declares gles_AlphaRef from this bit.
  if (alpha) t.uniforms |= 1ull << GLES_U_ALPHA_REF;
  for (int which = 0; which < GLES_U_COUNT; which++) {
    if (!(t.uniforms & (1ull << which))) continue;
    char name[40];
    const char *type = which == GLES_U_NORMAL ? "mat3" : which == GLES_U_ALPHA_REF ? "float" : "mat4";
    snprintf(line, sizeof(line), "uniform %s %s;\n", type, glesBuiltinName(which, name, sizeof(name)));
    o += line;
  }
  // The header's length varies with what the shader uses; restarting the count here makes the
  // body's first line number 1.
  o += "#line 1\n";
  o += t.body;
  // The leading line break ends a last source line that has none, so a closing directive cannot
  // swallow the generated main. Work placed after gles_main also runs when the shader's main
  // returns early.
  o += "\nvoid main()\n{\n  gles_main();\n";
  if (t.vertex()) {
    // GL clamps the vertex colour a vertex shader writes.
    if (t.varyings & GLES_VARYING_COLOR) o += "  gles_FrontColor = clamp(gles_FrontColor, 0.0, 1.0);\n";
  } else {
    if (alpha) {
      // The comparison states which fragments pass, hence the negation: GL_GREATER yields "if
      // (!(gles_FragData0.a > gles_AlphaRef)) discard;".
      snprintf(line, sizeof(line), "  if (!(gles_FragData0.a %s gles_AlphaRef)) discard;\n",
               COMPARE[t.options->alphaFunc - GL_NEVER]);
      o += line;
    }
    if (t.writesFragColor) o += "  gles_FragData1 = gles_FragData0;\n";
  }
  o += "}\n";
  // A vertex stage's varyings are what the fragment stage's vertexVaryings option expects, so the
  // vertex stage is translated first when the two are paired.
  out->attributes = t.attributes;
  out->uniforms = t.uniforms;
  out->varyings = t.varyings;
  return 1;
}
