// The glow's last pass, in place of five: the half-size blur tinted
// ("tint1") plus the sharp composite ("sharp" of it), then the quarter-size
// blur tinted ("tint2") plus "glow" of that. The blurs are stretched by
// bilinear taps. Each sum is clamped where the steps' 8-bit targets
// clamped it; the tints and weights come in clamped, as vertex colours.
uniform sampler2D composite;
uniform sampler2D halfblur;
uniform sampler2D quarterblur;
uniform vec3 tint1;
uniform vec3 tint2;
uniform float sharp;
uniform float glow;
varying vec2 uv;

void main()
{
  vec3 inner = texture2D(halfblur, uv).rgb * tint1 + texture2D(composite, uv).rgb * sharp;
  vec3 outer = texture2D(quarterblur, uv).rgb * tint2 + min(inner, 1.0) * glow;
  gl_FragColor = vec4(min(outer, 1.0), 1.0);
}
