// Current colour times "coltex". The TUNKKI variant is the star sky: the
// texture's faint haze is cut away and the stars are sharpened and lifted.
uniform sampler2D coltex;
varying vec2 uv;
varying float depth;
varying vec3 normal;

void main()
{
  vec4 tex = texture2D(coltex, uv);
#ifdef TUNKKI
  // The sky is magnified several times, so a star is a soft bilinear blob:
  // the steep curve turns it back into a small, hot point.
  vec3 s = max(tex.rgb - vec3(0.04), vec3(0.0)) * 1.05;
  float peak = max(max(s.r, s.g), s.b);
  vec3 stars = s * 0.8 + s * s * 4.0 + vec3(peak * peak * peak * 4.0);
  gl_FragData[0] = vec4(gl_Color.rgb * stars, 1.0);
#else
  // A gentle face shade so cube edges read against each other.
  vec3 n = normalize(normal);
  float shade = 0.82 + 0.18 * abs(n.z) + 0.08 * n.y;
  gl_FragData[0] = vec4(gl_Color.rgb * tex.rgb * shade, 1.0);
#endif
  gl_FragData[1] = vec4(depth, depth, depth, 1.0);
}
