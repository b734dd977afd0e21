// Down-sampling: four bilinear taps one source texel apart (a 4 x 4 tent
// over the source), then minus and mult for the glow threshold. Only the
// part of the source in use is read ("area", drux_scale.h).
uniform sampler2D colortex;
uniform vec4 area;
uniform float radiusx;
uniform float radiusy;
uniform float minus;
uniform float mult;
varying vec2 uv;

vec4 tap(vec2 at) { return texture2D(colortex, min(at, area.zw)); }

void main()
{
  vec2 h = vec2(radiusx, radiusy) * 0.5;
  vec2 at = uv * area.xy;
  vec4 c = tap(at + vec2(-h.x, -h.y));
  c += tap(at + vec2(h.x, -h.y));
  c += tap(at + vec2(-h.x, h.y));
  c += tap(at + vec2(h.x, h.y));
  c *= 0.25;
  gl_FragColor = max(c - vec4(minus), vec4(0.0)) * mult;
}
