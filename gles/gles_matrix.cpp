// Matrix stacks and the matrix calls of GL and GLU. The arithmetic follows
// Mesa's (float products in the same order, rotation with the same special
// cases, GLU's own double or float steps), so a matrix here is the matrix
// the desktop path gives the same calls.
#include <math.h>
#include <string.h>
#include "gles_error.h"
#include "gles_matrix.h"
#include "gles_state.h"

// Keeps the GL matrix stacks in one static struct and does their arithmetic in place on the
// selected top. A call that edits a matrix finds that top through current(), changes its floats
// and ends in changed(), which takes the next number from a clock shared by the whole struct. The
// combined matrix and the normal matrix are caches: they remember the serials they were built from
// and are rebuilt when a top shows another one. glesMatrixReset has to run first, because the
// zero-filled struct holds zero matrices, not identities.
enum { MODELVIEW_DEPTH = 32, PROJECTION_DEPTH = 32, TEXTURE_DEPTH = 10 };

static const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

static struct {
  GlesMatrix modelview[MODELVIEW_DEPTH];
  GlesMatrix projection[PROJECTION_DEPTH];
  GlesMatrix texture[GLES_UNITS][TEXTURE_DEPTH];
  int modelviewTop, projectionTop, textureTop[GLES_UNITS];
  uint32_t clock;   // the last serial given
  GlesMatrix product;   // projection * model-view
  // Zero here and in normalOf means nothing built yet: serials are counted from 1, so the first
  // request after a reset finds a mismatch and builds.
  uint32_t productOf[2];   // the serials it was made from
  float normal[9];
  uint32_t normalOf;
} state;

void glesMatrixReset(void)
{
  memset(&state, 0, sizeof(state));
  GlesMatrix identity;
  memcpy(identity.m, IDENTITY, sizeof(IDENTITY));
  identity.identity = 1;
  identity.serial = ++state.clock;
  state.modelview[0] = identity;
  identity.serial = ++state.clock;
  state.projection[0] = identity;
  for (int u = 0; u < GLES_UNITS; u++) {
    identity.serial = ++state.clock;
    state.texture[u][0] = identity;
  }
}

const GlesMatrix *glesModelview(void) { return &state.modelview[state.modelviewTop]; }
const GlesMatrix *glesProjection(void) { return &state.projection[state.projectionTop]; }

const GlesMatrix *glesTextureMatrix(int unit)
{
  return &state.texture[unit][state.textureTop[unit]];
}

// The matrix glMatrixMode and the active unit select.
static GlesMatrix *current(void)
{
  switch (glesServer.matrixMode) {
  case GL_PROJECTION: return &state.projection[state.projectionTop];
  case GL_TEXTURE: {
    int u = (int)glesServer.activeUnit;
    return &state.texture[u][state.textureTop[u]];
  }
  default: return &state.modelview[state.modelviewTop];
  }
}

// An identity top that stays identity keeps its serial: the engine loads
// the identity and scales by 1 on every texture bind, and a new serial
// would send the matrix again at every draw.
static void changed(GlesMatrix *m, int identity)
{
  if (m->identity && identity) return;
  // A top not flagged as identity gets a new serial even when its numbers stay equal, as when it
  // is scaled by 1. That costs a resend, where a kept serial on changed numbers would leave stale
  // copies in use.
  m->serial = ++state.clock;
  m->identity = (uint8_t)identity;
}

// Column-major indexing: A(1, 3) is a[13], the y translation.
#define A(row, col) a[(col) * 4 + (row)]
#define B(row, col) b[(col) * 4 + (row)]
#define P(row, col) p[(col) * 4 + (row)]

void glesMatrixMultiply(float p[16], const float a[16], const float b[16])
{
  // The product is built aside, so p may be the same array as a or b; multiply() passes the top as
  // both p and a. Writing straight into b would spoil columns still needed for the later rows.
  float out[16];
  float *q = p;
  p = out;
  for (int i = 0; i < 4; i++) {
    const float ai0 = A(i, 0), ai1 = A(i, 1), ai2 = A(i, 2), ai3 = A(i, 3);
    P(i, 0) = ai0 * B(0, 0) + ai1 * B(1, 0) + ai2 * B(2, 0) + ai3 * B(3, 0);
    P(i, 1) = ai0 * B(0, 1) + ai1 * B(1, 1) + ai2 * B(2, 1) + ai3 * B(3, 1);
    P(i, 2) = ai0 * B(0, 2) + ai1 * B(1, 2) + ai2 * B(2, 2) + ai3 * B(3, 2);
    P(i, 3) = ai0 * B(0, 3) + ai1 * B(1, 3) + ai2 * B(2, 3) + ai3 * B(3, 3);
  }
  memcpy(q, out, sizeof(out));
}

#undef A
#undef B
#undef P

static void multiply(const float m[16])
{
  // The new matrix goes on the right, so it acts on a vertex before what the top already held. The
  // flag is cleared without looking at m, so multiplying by an identity still counts as a change.
  GlesMatrix *top = current();
  glesMatrixMultiply(top->m, top->m, m);
  changed(top, 0);
}

void glesMatrixMode(GLenum mode)
{
  if (mode != GL_MODELVIEW && mode != GL_PROJECTION && mode != GL_TEXTURE) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  glesServer.matrixMode = mode;
}

void glesLoadIdentity(void)
{
  GlesMatrix *top = current();
  memcpy(top->m, IDENTITY, sizeof(IDENTITY));
  changed(top, 1);
}

// The stack glMatrixMode selects: its slots, top and depth.
static void selected(GlesMatrix **slots, int **top, int *depth)
{
  switch (glesServer.matrixMode) {
  case GL_PROJECTION:
    *slots = state.projection;
    *top = &state.projectionTop;
    *depth = PROJECTION_DEPTH;
    return;
  case GL_TEXTURE: {
    int u = (int)glesServer.activeUnit;
    *slots = state.texture[u];
    *top = &state.textureTop[u];
    *depth = TEXTURE_DEPTH;
    return;
  }
  default:
    *slots = state.modelview;
    *top = &state.modelviewTop;
    *depth = MODELVIEW_DEPTH;
    return;
  }
}

void glesPushMatrix(void)
{
  GlesMatrix *slots;
  int *top, depth;
  selected(&slots, &top, &depth);
  // The top is an index from 0, so a depth of 32 allows 31 pushes and a depth of 10 allows 9. A
  // refused push leaves the stack as it was.
  if (*top + 1 >= depth) {
    glesSetError(GL_STACK_OVERFLOW);
    return;
  }
  // The copy keeps the serial: its contents are the same matrix.
  slots[*top + 1] = slots[*top];
  (*top)++;
}

// The slot uncovered still has the serial it had when it was covered, so a copy made from it back
// then is recognised as current again.
void glesPopMatrix(void)
{
  GlesMatrix *slots;
  int *top, depth;
  selected(&slots, &top, &depth);
  if (*top == 0) {
    glesSetError(GL_STACK_UNDERFLOW);
    return;
  }
  (*top)--;
}

int glesMatrixDepth(GLenum mode)
{
  switch (mode) {
  case GL_PROJECTION: return state.projectionTop + 1;
  case GL_TEXTURE: return state.textureTop[glesServer.activeUnit] + 1;
  default: return state.modelviewTop + 1;
  }
}

void glesTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
  GlesMatrix *top = current();
  float *m = top->m;
  // Top times translation changes column 3 alone. Each line reads columns 0 to 2, which stay put,
  // and its own old value, so no temporary is needed: an identity moved by (2, 3, 4) ends with
  // m[12] to m[14] = 2, 3, 4.
  m[12] = m[0] * x + m[4] * y + m[8] * z + m[12];
  m[13] = m[1] * x + m[5] * y + m[9] * z + m[13];
  m[14] = m[2] * x + m[6] * y + m[10] * z + m[14];
  m[15] = m[3] * x + m[7] * y + m[11] * z + m[15];
  changed(top, top->identity && x == 0.0f && y == 0.0f && z == 0.0f);
}

void glesScalef(GLfloat x, GLfloat y, GLfloat z)
{
  GlesMatrix *top = current();
  float *m = top->m;
  m[0] *= x;
  m[4] *= y;
  m[8] *= z;
  m[1] *= x;
  m[5] *= y;
  m[9] *= z;
  m[2] *= x;
  m[6] *= y;
  m[10] *= z;
  m[3] *= x;
  m[7] *= y;
  m[11] *= z;
  changed(top, top->identity && x == 1.0f && y == 1.0f && z == 1.0f);
}

void glesRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
  if (angle == 0.0f) return;
  // The angle in radians rounded to float, then the float sine and cosine.
  const float radians = (float)(angle * M_PI / 180.0);
  const float s = sinf(radians);
  const float c = cosf(radians);
  float m[16];
  memcpy(m, IDENTITY, sizeof(m));
#define M(row, col) m[(col) * 4 + (row)]
  // Rotations about one axis are built directly, as Mesa does.
  int axis = 0;
  // Just the sign of the lone component counts, so (0, 0, 5) rotates like (0, 0, 1) with no
  // division. At 90 degrees about +z the sine is 1, giving M(1, 0) = 1 and M(0, 1) = -1, which
  // turns x towards y.
  if (x == 0.0f && y == 0.0f && z != 0.0f) {
    axis = 1;
    M(0, 0) = c;
    M(1, 1) = c;
    M(0, 1) = z < 0.0f ? s : -s;
    M(1, 0) = z < 0.0f ? -s : s;
  } else if (x == 0.0f && z == 0.0f && y != 0.0f) {
    axis = 1;
    M(0, 0) = c;
    M(2, 2) = c;
    M(0, 2) = y < 0.0f ? -s : s;
    M(2, 0) = y < 0.0f ? s : -s;
  } else if (y == 0.0f && z == 0.0f && x != 0.0f) {
    axis = 1;
    M(1, 1) = c;
    M(2, 2) = c;
    M(1, 2) = x < 0.0f ? s : -s;
    M(2, 1) = x < 0.0f ? -s : s;
  }
  if (!axis) {
    const float mag = sqrtf(x * x + y * y + z * z);
    // An axis this short, (0, 0, 0) included, gives no usable direction; the call ends without
    // touching the top and without an error.
    if (mag <= 1.0e-4f) return;
    x /= mag;
    y /= mag;
    z /= mag;
    const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, yz = y * z, zx = z * x;
    const float xs = x * s, ys = y * s, zs = z * s, one_c = 1.0f - c;
    M(0, 0) = (one_c * xx) + c;
    M(0, 1) = (one_c * xy) - zs;
    M(0, 2) = (one_c * zx) + ys;
    M(1, 0) = (one_c * xy) + zs;
    M(1, 1) = (one_c * yy) + c;
    M(1, 2) = (one_c * yz) - xs;
    M(2, 0) = (one_c * zx) - ys;
    M(2, 1) = (one_c * yz) + xs;
    M(2, 2) = (one_c * zz) + c;
  }
#undef M
  multiply(m);
}

void glesOrtho(double left, double right, double bottom, double top, double zNear, double zFar)
{
  if (left == right || bottom == top || zNear == zFar) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  // GL takes doubles and Mesa builds the matrix from their float values.
  const float l = (float)left, r = (float)right, b = (float)bottom, t = (float)top;
  const float n = (float)zNear, f = (float)zFar;
  float m[16] = {};
  // With left 0, right 640, bottom 480 and top 0, m[0] = 2 / 640, m[12] = -1, m[5] = -2 / 480 and
  // m[13] = 1, so the point (0, 0) lands at (-1, 1), the upper left corner.
  m[0] = 2.0f / (r - l);
  m[12] = -(r + l) / (r - l);
  m[5] = 2.0f / (t - b);
  m[13] = -(t + b) / (t - b);
  m[10] = -2.0f / (f - n);
  m[14] = -(f + n) / (f - n);
  m[15] = 1.0f;
  multiply(m);
}

void glesOrtho2D(double left, double right, double bottom, double top)
{
  glesOrtho(left, right, bottom, top, -1.0, 1.0);
}

void glesPerspective(double fovy, double aspect, double zNear, double zFar)
{
  // GLU's: built in double, handed over as doubles, multiplied in float.
  double radians = fovy / 2 * M_PI / 180;
  double deltaZ = zFar - zNear;
  double sine = sin(radians);
  // These would divide by zero below. Unlike glesOrtho, the call returns without setting an error.
  if (deltaZ == 0 || sine == 0 || aspect == 0) return;
  double cotangent = cos(radians) / sine;
  double m[16] = {};
  // For 90 degrees, aspect 2, near 1 and far 3 the cotangent is 1, so m[0] = 0.5, m[5] = 1, m[10]
  // = -2 and m[14] = -3. A point at z = -1 gets depth -1 / 1, one at z = -3 gets 3 / 3.
  m[0] = cotangent / aspect;
  m[5] = cotangent;
  m[10] = -(zFar + zNear) / deltaZ;
  m[11] = -1;
  m[14] = -2 * zNear * zFar / deltaZ;
  float f[16];
  for (int i = 0; i < 16; i++) f[i] = (float)m[i];
  multiply(f);
}

static void normalize3(float v[3])
{
  float r = (float)sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector stays zero instead of turning into NaN.
  if (r == 0.0f) return;
  v[0] /= r;
  v[1] /= r;
  v[2] /= r;
}

static void cross3(const float a[3], const float b[3], float out[3])
{
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

void glesLookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ, double upX,
                double upY, double upZ)
{
  // GLU's: float vectors and matrix, then a translation by the eye.
  float forward[3] = {(float)(centerX - eyeX), (float)(centerY - eyeY), (float)(centerZ - eyeZ)};
  float up[3] = {(float)upX, (float)upY, (float)upZ};
  float side[3];
  // The order matters: side needs the unit forward, and up is then rebuilt from the two unit
  // vectors, so the caller's up need be neither unit length nor square to the view. From (0, 0, 5)
  // towards the origin with up (0, 1, 0), forward is (0, 0, -1) and side (1, 0, 0).
  normalize3(forward);
  cross3(forward, up, side);
  normalize3(side);
  cross3(side, forward, up);
  float m[16];
  memcpy(m, IDENTITY, sizeof(m));
  m[0] = side[0];
  m[4] = side[1];
  m[8] = side[2];
  m[1] = up[0];
  m[5] = up[1];
  m[9] = up[2];
  m[2] = -forward[0];
  m[6] = -forward[1];
  m[10] = -forward[2];
  multiply(m);
  // Multiplied in after the rotation, so a vertex is moved by it first: the eye goes to the
  // origin, then the view turns.
  glesTranslatef((float)-eyeX, (float)-eyeY, (float)-eyeZ);
}

const GlesMatrix *glesModelviewProjection(void)
{
  const GlesMatrix *mv = glesModelview(), *p = glesProjection();
  if (state.productOf[0] != mv->serial || state.productOf[1] != p->serial) {
    glesMatrixMultiply(state.product.m, p->m, mv->m);
    // The product is numbered from the same clock as the stack tops, so a copy of it can be
    // checked in the same way.
    state.product.serial = ++state.clock;
    state.product.identity = mv->identity && p->identity;
    state.productOf[0] = mv->serial;
    state.productOf[1] = p->serial;
  }
  return &state.product;
}

const float *glesNormalMatrix(void)
{
  const GlesMatrix *mv = glesModelview();
  if (state.normalOf != mv->serial) {
    // Cofactors of the upper 3 x 3 over its determinant: the inverse
    // transpose, column-major.
    const float *m = mv->m;
    float a = m[0], b = m[4], c = m[8];
    float d = m[1], e = m[5], f = m[9];
    float g = m[2], h = m[6], i = m[10];
    float c00 = e * i - f * h, c01 = -(d * i - f * g), c02 = d * h - e * g;
    float c10 = -(b * i - c * h), c11 = a * i - c * g, c12 = -(a * h - b * g);
    float c20 = b * f - c * e, c21 = -(a * f - c * d), c22 = a * e - b * d;
    float det = a * c00 + b * c01 + c * c02;
    float *n = state.normal;
    // The bound is on the determinant, not on a scale factor: an even scale of 1e-9 gives about
    // 1e-27 and counts as singular, while 0.01 gives 1e-6 and does not.
    if (fabsf(det) < 1e-25f) {
      // A singular model-view (a scale by 0) has no inverse: GL (Mesa)
      // takes the identity then, so normals pass unchanged.
      static const float IDENTITY3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
      memcpy(n, IDENTITY3, sizeof(IDENTITY3));
      state.normalOf = mv->serial;
      return n;
    }
    float inv = 1.0f / det;
    // (M^-1)^T = cofactor matrix / det; element (r, c) at [c * 3 + r].
    n[0] = c00 * inv;
    n[3] = c01 * inv;
    n[6] = c02 * inv;
    n[1] = c10 * inv;
    n[4] = c11 * inv;
    n[7] = c12 * inv;
    n[2] = c20 * inv;
    n[5] = c21 * inv;
    n[8] = c22 * inv;
    state.normalOf = mv->serial;
  }
  return state.normal;
}

void glesModelviewInverse(float out[16])
{
  // General 4 x 4 inverse by cofactors (eye planes only; rare).
  const float *m = glesModelview()->m;
  float inv[16];
  // The cofactors are laid out already transposed and column-major like m: inv[4] is row 0, column
  // 1. They are not yet divided by the determinant.
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Row 0 of inv times column 0 of m gives the determinant from cofactors already at hand.
  float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // A zero determinant gives a result of zeros instead of infinities. For a plain translation by 5
  // along x the determinant is 1 and out[12] is -5.
  float k = det != 0.0f ? 1.0f / det : 0.0f;
  for (int i = 0; i < 16; i++) out[i] = inv[i] * k;
}
