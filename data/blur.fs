// Separable Gaussian along "direction" (one texel per step) over "radius"
// texels each side, sigma = radius / 2. Neighbouring texels are read in
// pairs with one bilinear tap at their weighted centre, so every texel of
// the radius counts (no comb from sparse taps) at about radius taps. The
// pairs' offsets and weights ("pairs", weights normalised together with
// "centre") come from the program that sets the radius, computed once
// rather than at every pixel.
uniform sampler2D t_color;
uniform vec2 direction;
uniform int radius;
uniform float minus;
uniform float centre;
uniform vec2 pairs[32];  // offset in steps, weight of each of the two taps
varying vec2 uv;

void main()
{
  float n = clamp(float(radius), 0.0, 64.0);
  vec4 sum = texture2D(t_color, uv) * centre;
  for (int j = 0; j < 32; j++) {
    if (float(2 * j + 1) > n) break;
    vec2 d = direction * pairs[j].x;
    sum += (texture2D(t_color, uv + d) + texture2D(t_color, uv - d)) * pairs[j].y;
  }
  gl_FragColor = max(sum - vec4(minus), vec4(0.0));
}
