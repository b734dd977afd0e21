// Down-sampling: four bilinear taps one source texel apart (a 4 x 4 tent
// over the source), then minus and mult for the glow threshold.
uniform sampler2D colortex;
uniform float radiusx;
uniform float radiusy;
uniform float minus;
uniform float mult;
varying vec2 uv;

void main()
{
  vec2 h = vec2(radiusx, radiusy) * 0.5;
  vec4 c = texture2D(colortex, uv + vec2(-h.x, -h.y));
  c += texture2D(colortex, uv + vec2(h.x, -h.y));
  c += texture2D(colortex, uv + vec2(-h.x, h.y));
  c += texture2D(colortex, uv + vec2(h.x, h.y));
  c *= 0.25;
  gl_FragColor = max(c - vec4(minus), vec4(0.0)) * mult;
}
