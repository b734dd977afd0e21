// Screen-space occlusion from the linear depth channel. Four pairs of
// opposite taps on a disc of twice "ballsize" pixels, turned per pixel by
// the noise texture (moved by the seed "t" every frame). A pixel is
// occluded where the mean depth of a pair lies in front of it: a crease or
// a contact. On a plane the pair's mean equals the pixel's own depth, so
// flat and gently curved surfaces stay open; a pair far in front (an
// object before a distant background) counts nothing, so no halos.
// The mask is written to alpha: 1 = open. Only the part of depthtex in use
// is read ("area", drux_scale.h); the noise stays one texel per pixel.
uniform sampler2D depthtex;
uniform vec4 area;
uniform sampler2D noise;
uniform float t;
uniform float ballsize;
uniform float darken;
uniform vec2 pixel;
varying vec2 uv;

float depth(vec2 at) { return texture2D(depthtex, min(at, area.zw)).r; }

void main()
{
  vec2 at = uv * area.xy;
  float d = depth(at);
  if (d <= 0.0) {
    gl_FragColor = vec4(1.0);
    return;
  }
  vec2 rnd = texture2D(noise, gl_FragCoord.xy / 256.0 + vec2(t, t * 1.618)).rg;
  float angle = rnd.x * 6.2831853;
  float ca = cos(angle), sa = sin(angle);
  mat2 turn = mat2(ca, sa, -sa, ca);
  float range = d * 0.05 + 0.5;

  float occ = 0.0;
  for (int i = 0; i < 4; i++) {
    float fi = float(i);
    float a = fi * 0.7853982;  // four directions over half a turn
    float rad = (fi + 0.5 + rnd.y) / 4.5;
    vec2 o = turn * vec2(cos(a), sin(a)) * rad * ballsize * 2.0 * pixel;
    float s1 = depth(at + o);
    float s2 = depth(at - o);
    if (s1 <= 0.0) s1 = d;
    if (s2 <= 0.0) s2 = d;
    float diff = d - 0.5 * (s1 + s2);
    occ += smoothstep(range * 0.005, range * 0.06, diff) * (1.0 - smoothstep(range * 0.5, range, diff));
  }
  occ /= 4.0;
  gl_FragColor = vec4(1.0, 1.0, 1.0, clamp(1.0 - occ * darken * 0.5, 0.0, 1.0));
}
