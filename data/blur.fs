// Separable Gaussian along "direction" (one texel per step) over "radius"
// texels each side, sigma = radius / 2. Pairs of texels are read with one
// bilinear tap at their weighted centre, so the cost is about radius taps.
uniform sampler2D t_color;
uniform vec2 direction;
uniform int radius;
uniform float minus;
varying vec2 uv;

void main()
{
  int n = radius;
  if (n < 1) {
    gl_FragColor = max(texture2D(t_color, uv) - vec4(minus), vec4(0.0));
    return;
  }
  if (n > 64) n = 64;
  float sigma = float(n) * 0.5;
  float k = -0.5 / (sigma * sigma);
  vec4 sum = texture2D(t_color, uv);
  float total = 1.0;
  for (int i = 1; i <= 64; i += 2) {
    if (i > n) break;
    float fi = float(i);
    float w1 = exp(k * fi * fi);
    float w2 = i + 1 <= n ? exp(k * (fi + 1.0) * (fi + 1.0)) : 0.0;
    float w = w1 + w2;
    float off = (fi * w1 + (fi + 1.0) * w2) / w;
    sum += (texture2D(t_color, uv + direction * off) + texture2D(t_color, uv - direction * off)) * w;
    total += 2.0 * w;
  }
  gl_FragColor = max(sum / total - vec4(minus), vec4(0.0));
}
