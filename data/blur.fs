// Separable Gaussian along "direction" (one texel per step) over "radius"
// texels each side, sigma = radius / 2. Neighbouring texels are read in
// pairs with one bilinear tap at their weighted centre, so every texel of
// the radius counts (no comb from sparse taps) at about radius taps.
uniform sampler2D t_color;
uniform vec2 direction;
uniform int radius;
uniform float minus;
varying vec2 uv;

void main()
{
  float n = clamp(float(radius), 0.0, 64.0);
  vec4 sum = texture2D(t_color, uv);
  float total = 1.0;
  float k = -2.0 / max(n * n, 1.0);  // -1 / (2 sigma^2)
  for (int j = 0; j < 32; j++) {
    float a = float(2 * j + 1);
    if (a > n) break;
    float wa = exp(k * a * a);
    float wb = a + 1.0 <= n ? exp(k * (a + 1.0) * (a + 1.0)) : 0.0;
    float w = wa + wb;
    float o = (a * wa + (a + 1.0) * wb) / w;
    sum += (texture2D(t_color, uv + direction * o) + texture2D(t_color, uv - direction * o)) * w;
    total += 2.0 * w;
  }
  gl_FragColor = max(sum / total - vec4(minus), vec4(0.0));
}
