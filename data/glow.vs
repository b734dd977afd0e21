// Full-screen pass: the quad's texture coordinate on unit 0.
varying vec2 uv;

void main()
{
  uv = gl_MultiTexCoord0.xy;
  gl_Position = ftransform();
}
