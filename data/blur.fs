// Separable Gaussian along "direction" (one texel per step) over "radius"
// texels each side, sigma = radius / 2. Neighbouring texels are read in
// pairs with one bilinear tap at their weighted centre, so every texel of
// the radius counts (no comb from sparse taps) at about radius taps. The
// pairs' offsets and weights ("pairs", weights normalised together with
// "centre") come from the program that sets the radius, computed once
// rather than at every pixel. Only the part of t_color in use is read
// ("area": its scale and last texel centre, drux_scale.h); a tap past the
// part's far edge reads its edge, as clamp-to-edge does for the whole.
uniform sampler2D t_color;
uniform vec4 area;
uniform vec2 direction;
uniform int radius;
uniform float minus;
uniform float centre;
uniform vec2 pairs[32];  // offset in steps, weight of each of the two taps
varying vec2 uv;

vec4 tap(vec2 at) { return texture2D(t_color, min(at, area.zw)); }

void main()
{
  float n = clamp(float(radius), 0.0, 64.0);
  vec2 at = uv * area.xy;
  vec4 sum = tap(at) * centre;
  for (int j = 0; j < 32; j++) {
    if (float(2 * j + 1) > n) break;
    vec2 d = direction * pairs[j].x;
    sum += (tap(at + d) + tap(at - d)) * pairs[j].y;
  }
  gl_FragColor = max(sum - vec4(minus), vec4(0.0));
}
