// Full-screen pass: the quad's texture coordinate on unit 0, and its corner
// in picture coordinates (-1..1) for the overlays laid over the picture.
varying vec2 uv;
varying vec2 pos;

void main()
{
  uv = gl_MultiTexCoord0.xy;
  pos = gl_Vertex.xy;
  gl_Position = ftransform();
}
