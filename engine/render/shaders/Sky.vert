// A procedural sky on a screen-covering grid, drawn after the opaque scene at the far plane so
// that only pixels left uncovered are shaded. Light scattered toward the eye grows with the length
// of air the view ray crosses: short at the zenith, long at the horizon, longer in a thicker
// atmosphere; blue scatters most, so thin air looks deep blue and thick air pale. Exposure scales
// the light before a soft tone curve, so raising it brightens the whole sky. The colour is worked
// out per grid vertex; the sun's disc is drawn as a sprite.
layout(location = 0) in vec2 aNdc;
uniform mat4 uInvViewProj;
uniform float uExposure;
uniform float uThickness;
uniform vec3 uSkyTint;
uniform vec3 uGroundColor;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
out vec3 vColor;
void main() {
  vec4 farPoint = uInvViewProj * vec4(aNdc, 1.0, 1.0);
  vec4 nearPoint = uInvViewProj * vec4(aNdc, -1.0, 1.0);
  vec3 d = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
  float thick = clamp(uThickness, 0.0, 5.0);
  vec3 scatter = vec3(0.20, 0.45, 1.0) * (0.5 + uSkyTint);
  float up = max(d.y, 0.0);
  float path = (0.15 + thick) / (up + 0.08);
  vec3 sky = (vec3(1.0) - exp(-scatter * path * 0.55)) * 1.25;
  // Thick air reddens the light near the horizon.
  sky *= mix(vec3(1.0), vec3(1.0, 0.78, 0.6), clamp((thick - 1.0) * 0.4, 0.0, 1.0) * (1.0 - up));
  float mu = max(dot(d, uSunDirection), 0.0);
  sky += uSunColor * (pow(mu, 10.0) * 0.35 * (0.3 + thick));
  // Below the horizon the haze of the horizon gives way slowly to the ground colour, as it does
  // over distant land.
  vec3 color = mix(sky, uGroundColor, smoothstep(0.0, 0.35, -d.y));
  vColor = vec3(1.0) - exp(-color * max(uExposure, 0.0) * 1.2);
  gl_Position = vec4(aNdc, 1.0, 1.0);
}
