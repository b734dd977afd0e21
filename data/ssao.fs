// Screen-space occlusion from the linear depth channel: eight taps on a
// disc of "ballsize" pixels, turned per pixel by the noise texture (moved
// by the seed "t" every frame). A tap in front of the pixel, but not too
// far in front, occludes it. The mask is written to alpha: 1 = open.
uniform sampler2D depthtex;
uniform sampler2D noise;
uniform float t;
uniform float ballsize;
uniform float darken;
uniform vec2 pixel;
varying vec2 uv;

void main()
{
  float d = texture2D(depthtex, uv).r;
  if (d <= 0.0) {
    gl_FragColor = vec4(1.0);
    return;
  }
  vec2 rnd = texture2D(noise, gl_FragCoord.xy / 256.0 + vec2(t, t * 1.618)).rg;
  float angle = rnd.x * 6.2831853;
  float ca = cos(angle), sa = sin(angle);
  mat2 turn = mat2(ca, sa, -sa, ca);
  float range = d * 0.08 + 0.5;

  float occ = 0.0;
  for (int i = 0; i < 8; i++) {
    float fi = float(i);
    // Golden-angle spiral, radius growing with the tap index.
    float a = fi * 2.39996;
    float rad = (fi + 0.5 + rnd.y) / 8.5;
    vec2 o = turn * vec2(cos(a), sin(a)) * rad * ballsize;
    float s = texture2D(depthtex, uv + o * pixel).r;
    float diff = d - s;
    if (s > 0.0 && diff > range * 0.02) occ += 1.0 - smoothstep(range * 0.5, range, diff);
  }
  occ /= 8.0;
  gl_FragColor = vec4(1.0, 1.0, 1.0, clamp(1.0 - occ * darken * 0.33, 0.0, 1.0));
}
