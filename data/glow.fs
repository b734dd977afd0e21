// The glow's last pass, in place of five: the half-size blur tinted
// ("tint1") plus the sharp composite ("sharp" of it), then the quarter-size
// blur tinted ("tint2") plus "glow" of that. The blurs are stretched by
// bilinear taps. Each sum is clamped where the steps' 8-bit targets
// clamped it; the tints and weights come in clamped, as vertex colours.
// Each source is read in its part in use ("*area", drux_scale.h), which
// rounds apart at each size.
uniform sampler2D composite;
uniform sampler2D halfblur;
uniform sampler2D quarterblur;
uniform vec4 compositearea;
uniform vec4 halfarea;
uniform vec4 quarterarea;
uniform vec3 tint1;
uniform vec3 tint2;
uniform float sharp;
uniform float glow;
varying vec2 uv;

void main()
{
  vec3 nearBlur = texture2D(halfblur, min(uv * halfarea.xy, halfarea.zw)).rgb;
  vec3 farBlur = texture2D(quarterblur, min(uv * quarterarea.xy, quarterarea.zw)).rgb;
  vec3 here = texture2D(composite, min(uv * compositearea.xy, compositearea.zw)).rgb;
  vec3 inner = nearBlur * tint1 + here * sharp;
  vec3 outer = farBlur * tint2 + min(inner, 1.0) * glow;
  gl_FragColor = vec4(min(outer, 1.0), 1.0);
}
