// Colour times texture, with the eye-space depth for the occlusion pass.
varying vec2 uv;
varying float depth;
varying vec3 normal;

void main()
{
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  depth = -eye.z;
  normal = gl_NormalMatrix * gl_Normal;
  uv = (gl_TextureMatrix[1] * gl_MultiTexCoord1).xy;
  gl_FrontColor = gl_Color;
  gl_BackColor = gl_Color;
  gl_Position = ftransform();
}
