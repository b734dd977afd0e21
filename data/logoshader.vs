// The logo: eye-space position and normal for lighting and reflection,
// object position for the stone projection and the dissolve noise.
varying vec3 eyePos;
varying vec3 eyeNormal;
varying vec3 objPos;
varying vec3 objNormal;

void main()
{
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  eyePos = eye.xyz;
  eyeNormal = gl_NormalMatrix * gl_Normal;
  objPos = gl_Vertex.xyz;
  objNormal = gl_Normal;
  gl_Position = ftransform();
}
