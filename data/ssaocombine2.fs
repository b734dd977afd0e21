// Scene colour times the occlusion mask, then the composite's overlays in
// the same pass: the film grain multiplied in and the glow gradients added
// (summed per picture row beforehand, grad_rows.cpp), as their own quads
// used to blend them; all terms are positive, so one clamp at the end is
// the clamp after every step. The mask is smoothed with a small cross of
// taps that only mixes pixels of similar depth, so the noise of the
// occlusion pass does not bleed over silhouettes. The targets are read in
// their parts in use ("scenearea", "ssaoarea", drux_scale.h); the grain and
// the rows follow the picture.
uniform sampler2D colortex;
uniform sampler2D ssaotex;
uniform sampler2D depthtex;
uniform vec4 scenearea;
uniform vec4 ssaoarea;
uniform vec2 pixel;
uniform sampler2D graintex;
uniform vec4 grainmap;  // texture coordinate = (picture + zw) * xy
uniform sampler2D gradrows;  // the gradients' sum for each picture row
varying vec2 uv;
varying vec2 pos;

float depth(vec2 at) { return texture2D(depthtex, min(at, scenearea.zw)).r; }
float open(vec2 at) { return texture2D(ssaotex, min(at, ssaoarea.zw)).a; }

void main()
{
  vec2 at = uv * scenearea.xy;
  vec2 aoAt = uv * ssaoarea.xy;
  vec4 col = texture2D(colortex, min(at, scenearea.zw));
  float d = depth(at);
  float sum = open(aoAt);
  float weight = 1.0;
  vec2 taps[4];
  taps[0] = vec2(1.5, 0.5);
  taps[1] = vec2(-0.5, 1.5);
  taps[2] = vec2(-1.5, -0.5);
  taps[3] = vec2(0.5, -1.5);
  for (int i = 0; i < 4; i++) {
    vec2 o = taps[i] * pixel;
    float sd = depth(at + o);
    float w = 1.0 - smoothstep(0.0, d * 0.05 + 0.05, abs(sd - d));
    sum += open(aoAt + o) * w;
    weight += w;
  }
  float ao = sum / weight;
  vec3 c = col.rgb * ao;

  vec2 picture = pos * 0.5 + 0.5;
  c *= texture2D(graintex, (picture + grainmap.zw) * grainmap.xy).rgb;
  c += texture2D(gradrows, vec2(0.5, picture.y)).rgb;
  gl_FragColor = vec4(c, 1.0);
}
