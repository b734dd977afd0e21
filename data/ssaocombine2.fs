// Scene colour times the occlusion mask. The mask is smoothed with a small
// cross of taps that only mixes pixels of similar depth, so the noise of
// the occlusion pass does not bleed over silhouettes.
uniform sampler2D colortex;
uniform sampler2D ssaotex;
uniform sampler2D depthtex;
uniform vec2 pixel;
varying vec2 uv;

void main()
{
  vec4 col = texture2D(colortex, uv);
  float d = texture2D(depthtex, uv).r;
  float sum = texture2D(ssaotex, uv).a;
  float weight = 1.0;
  vec2 taps[4];
  taps[0] = vec2(1.5, 0.5);
  taps[1] = vec2(-0.5, 1.5);
  taps[2] = vec2(-1.5, -0.5);
  taps[3] = vec2(0.5, -1.5);
  for (int i = 0; i < 4; i++) {
    vec2 o = taps[i] * pixel;
    float sd = texture2D(depthtex, uv + o).r;
    float w = 1.0 - smoothstep(0.0, d * 0.05 + 0.05, abs(sd - d));
    sum += texture2D(ssaotex, uv + o).a * w;
    weight += w;
  }
  float ao = sum / weight;
  gl_FragColor = vec4(col.rgb * ao, 1.0);
}
