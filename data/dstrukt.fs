// Final glitch: block displacement ("blockpow"), a sine warp ("sinpow"),
// line jitter ("linepow") and radial colour separation ("colorsep"), all
// moving with "time" and keyed by the noise texture. At rest the
// parameters are tiny and the picture is nearly clean; the shake scales
// the block and sine terms up by two orders of magnitude. The warp works in
// picture coordinates; only then is the part of t_color in use read
// ("area", drux_scale.h), stretched over the screen.
uniform sampler2D t_color;
uniform vec4 area;
uniform sampler2D t_noise;
uniform float blockpow;
uniform float sinpow;
uniform float linepow;
uniform float colorsep;
uniform float time;
varying vec2 uv;

vec4 picture(vec2 at) { return texture2D(t_color, min(at * area.xy, area.zw)); }

void main()
{
  vec2 p = uv;
  float frame = floor(time * 64.0);

  // Blocks of a 16 x 9 grid, re-rolled every music row; only some move.
  vec2 cell = floor(uv * vec2(16.0, 9.0));
  vec4 bn = texture2D(t_noise, (cell + vec2(frame * 7.0, frame * 3.0)) / 256.0);
  float moves = step(0.55, bn.b);
  p += (bn.rg - 0.5) * blockpow * 6.0 * moves;

  // Horizontal sine warp.
  p.x += sin(uv.y * 37.0 + time * 23.0) * sinpow * 0.35;

  // Per-line jitter.
  float line = floor(uv.y * 360.0);
  float ln = texture2D(t_noise, vec2(line / 256.0, frame / 256.0)).r;
  p.x += (ln - 0.5) * linepow * 8.0;

  // Colour separation away from the centre.
  vec2 sep = (uv - 0.5) * colorsep * 0.001;
  float r = picture(p + sep).r;
  vec2 ga = picture(p).ga;
  float b = picture(p - sep).b;
  gl_FragColor = vec4(r, ga.x, b, 1.0);
}
