// Separable Gaussian along "direction" (one texel per step) reaching
// "radius" texels each side, sigma = radius / 2. A fixed six bilinear taps
// each side spread evenly over the radius keep the cost flat whatever the
// radius; the input is already down-sampled, so the spacing shows no steps.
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
  if (n >= 1.0) {
    float stride = n / 6.0;
    float k = -2.0 / (n * n);  // -1 / (2 sigma^2)
    for (int j = 1; j <= 6; j++) {
      float o = float(j) * stride;
      float w = exp(k * o * o);
      sum += (texture2D(t_color, uv + direction * o) + texture2D(t_color, uv - direction * o)) * w;
      total += 2.0 * w;
    }
  }
  gl_FragColor = max(sum / total - vec4(minus), vec4(0.0));
}
