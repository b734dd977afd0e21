// Particle sprite: the sprite image as a small lit ball, shaded by the
// light direction "lpos"; screen-blended, so the depth channel gets 0 and
// keeps what lies behind.
uniform sampler2D spritetex;
uniform vec3 lpos;

varying vec4 tint;
varying float glowAmount;

void main()
{
  vec2 c = gl_TexCoord[0].xy;
  vec4 s = texture2D(spritetex, c);
  vec2 d = c * 2.0 - 1.0;
  float r2 = dot(d, d);
  vec3 n = vec3(d.x, -d.y, sqrt(max(1.0 - r2, 0.0)));
  float lit = 0.45 + 0.55 * max(dot(n, lpos), 0.0);
  vec3 warm = mix(vec3(1.0, 0.62, 0.3), vec3(0.75, 0.85, 1.0), tint.a);
  vec3 col = warm * tint.rgb * lit * glowAmount * s.a;
  gl_FragData[0] = vec4(col, s.a);
  gl_FragData[1] = vec4(0.0);
}
