// The logo: stone ("textuuri") projected along the object axes, lit from
// "lightpos" (eye space), with environment reflections ("envi", sphere
// mapped) and a rim glow. "fadein" dissolves it in through 3D noise: the
// surface appears where the noise lies below the fade, with a hot seam.
// The SOLID variant is the logo once the fade has passed every noise value
// and the seam (fadein 0.94 and up): nothing to cut, no noise to read, and
// without a discard the rasterizer can test depth before shading.
uniform sampler3D noise3d;
uniform sampler2D textuuri;
uniform sampler2D envi;
uniform vec3 lightpos;
uniform float fadein;
uniform vec2 glow;
uniform float ambientbri;

varying vec3 eyePos;
varying vec3 eyeNormal;
varying vec3 objPos;
varying vec3 objNormal;

float dissolveNoise(vec3 p)
{
  float n = texture3D(noise3d, p * 2.3).r * 0.55;
  n += texture3D(noise3d, p * 5.1 + vec3(0.37)).g * 0.3;
  n += texture3D(noise3d, p * 11.7 + vec3(0.71)).b * 0.15;
  return n;
}

void main()
{
#ifdef SOLID
  float seam = 0.0;
#else
  // Dissolve: mid-range noise sits around 0.5, so map the fade to cover
  // the whole range with a margin for the seam. The noise stays below 1.
  float n = dissolveNoise(objPos);
  float cut = fadein * 1.3 - 0.15;
  if (n > cut) discard;
  float seam = 1.0 - smoothstep(0.0, 0.07, cut - n);
#endif

  vec3 N = normalize(eyeNormal);
  if (!gl_FrontFacing) N = -N;
  vec3 V = normalize(-eyePos);
  vec3 L = normalize(lightpos - eyePos);
  vec3 H = normalize(L + V);

  // Stone, blended over the three axis projections by the normal.
  vec3 w = abs(normalize(objNormal));
  w = w * w;
  w /= (w.x + w.y + w.z + 0.0001);
  vec3 p = objPos * 2.5;
  vec3 stone = texture2D(textuuri, p.yz).rgb * w.x + texture2D(textuuri, p.xz).rgb * w.y +
               texture2D(textuuri, p.xy).rgb * w.z;

  vec3 R = reflect(-V, N);
  float m = 2.0 * sqrt(R.x * R.x + R.y * R.y + (R.z + 1.0) * (R.z + 1.0));
  vec3 env = texture2D(envi, R.xy / m + 0.5).rgb;

  float diffuse = max(dot(N, L), 0.0);
  float spec = pow(max(dot(N, H), 0.0), 40.0);
  float facing = max(dot(N, V), 0.0);
  float fresnel = 0.12 + 0.88 * pow(1.0 - facing, 4.0);
  float rim = pow(1.0 - facing, 2.5);

  float ambient = 0.3 + 0.1 * ambientbri;
  vec3 col = stone * (ambient + 0.95 * diffuse) * vec3(1.0, 0.97, 0.92);
  col += env * (0.18 + 0.6 * fresnel) * (0.4 + 0.6 * ambientbri);
  col += vec3(1.0, 0.92, 0.8) * spec * 0.7;
  col += vec3(1.0, 0.55, 0.2) * rim * (glow.x + 0.35 * glow.y) * ambientbri;
  col = mix(col, vec3(1.6, 0.8, 0.3), seam);

  gl_FragData[0] = vec4(col, 1.0);
  gl_FragData[1] = vec4(-eyePos.z, -eyePos.z, -eyePos.z, 1.0);
}
