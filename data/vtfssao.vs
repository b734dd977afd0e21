// Particle sprites. Each point's position and random value come from the
// position texture ("vertextex") at its texel (texture unit 1). While
// "fadein" rises the points fly in from a scattered cloud onto the logo's
// surface; the XPLOSIVE variant blows them outward from the logo instead.
// The sprite is a ball of fixed world size, so its pixel size follows the
// projection and the picture height ("psize" steps with the screen size).
uniform sampler2D vertextex;
uniform float psize;
uniform float time;
uniform float fadein;

varying vec4 tint;
varying float glowAmount;

vec3 hashDir(float r, vec3 p)
{
  vec3 h = fract(vec3(r * 113.17, r * 719.31, r * 337.73) + p.yzx * 3.17);
  return normalize(h * 2.0 - 1.0 + vec3(0.0001));
}

void main()
{
  vec4 texel = texture2DLod(vertextex, gl_MultiTexCoord1.xy, 0.0);
  vec3 p = texel.xyz;
  float r = texel.w;
  vec3 dir = hashDir(r, p);
  float k;
  float bright;
#ifdef XPLOSIVE
  // Outward from the logo's middle line with a random spread, fast at
  // first and slowing down; flat towards the camera so no point flies
  // through it. Far points have burnt out.
  vec3 outward = normalize(vec3(p.x, (p.y + 0.07) * 2.0, p.z * 4.0) + dir * 0.6);
  outward.z *= 0.35;
  k = fadein;
  float ease = 1.0 - (1.0 - k) * (1.0 - k) * (1.0 - k);
  // Most points burn out close to the surface; one in 25 is a spark
  // that flies on.
  float spark = step(r, 0.04);
  p += outward * ease * mix(0.14 + 0.1 * r, 0.4 + 8.0 * r, spark);
  p.y -= k * k * mix(0.03, 0.12, spark);
  p += dir * 0.01 * sin(time * 9.0 + r * 40.0) * k;
  float fade = 1.0 - k;
  bright = mix(fade * fade * fade * fade * 1.5, fade * 1.6, spark);
#else
  // Gather: scattered far out at the start, turning in the picture's plane
  // about the logo's middle as they settle onto the surface.
  k = 1.0 - fadein;
  float swirl = k * k * (1.5 + 1.5 * r);
  float c = cos(swirl), s = sin(swirl);
  vec3 scattered = p + dir * vec3(1.0, 0.6, 0.25) * (k * k * (0.4 + 0.6 * r));
  vec2 q = scattered.xy - vec2(0.03, -0.07);
  p = vec3(c * q.x - s * q.y + 0.03, s * q.x + c * q.y - 0.07, scattered.z);
  bright = smoothstep(0.0, 0.15, fadein) * (1.0 - smoothstep(0.8, 1.0, fadein)) * 1.8;
#endif
  vec4 eye = gl_ModelViewMatrix * vec4(p, 1.0);
  gl_Position = gl_ProjectionMatrix * eye;

  // Ball radius 0.45 world units; at psize 1 the picture is 360 pixels high.
  float scale = max(psize, 0.5) * 180.0 * gl_ProjectionMatrix[1][1];
  float px = scale * 0.45 * (0.7 + 0.6 * gl_Color.a) / max(-eye.z, 1.0);
  gl_PointSize = clamp(px, 1.0, 64.0);
  // Points smaller than a pixel keep their energy as dimmer pixels.
  bright *= min(px * px, 1.0);

  tint = vec4(gl_Color.rgb, gl_Color.a);
  glowAmount = bright * (0.55 + 0.45 * gl_Color.a);
}
