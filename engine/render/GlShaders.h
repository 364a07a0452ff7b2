#pragma once
// GLSL sources of the renderer's programs, written to the subset that GLSL 3.30 and GLSL ES 3.00
// share; GlRenderer puts the version line in front.

namespace engine::shaders {

// Lit surfaces. Software rendering pays for every pixel, so all lighting but the shadow lookup
// is worked out per vertex (ambient, sun, point lights, fog); shapes are divided finely enough
// for that (the ground plane too). The shadow is one filtered lookup (2 x 2 comparisons) when
// soft, one plain comparison when hard. The fragment stage is built in variants: LIT_TEXTURED
// samples the main texture, LIT_SHADOWED the shadow map; software GL runs both sides of a
// branch, so a surface without a texture or a shadow must not carry the lookup at all.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec4 uUvTransform;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uUnlit;
uniform vec3 uCameraPosition;
uniform vec4 uFogParams;      // mode, start, end, density
uniform int uPointCount;
uniform vec4 uPointPositionRange[4];
uniform vec3 uPointColor[4];
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uFogColor;
out vec2 vUv;
out vec3 vShadow;
out vec3 vLight;  // untextured: the whole colour but the sun's share, fogged
out vec3 vSun;    // untextured: the sun's share, fogged
#if LIT_TEXTURED
out float vFog;
#endif

float FogVisibility(float d) {
  if (uFogParams.x < 0.5) return 1.0;
  if (uFogParams.x < 1.5) return clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 0.001), 0.0, 1.0);
  float k = uFogParams.w * d;
  if (uFogParams.x < 2.5) return exp(-k);
  return exp(-k * k);
}

void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 n = normalize(uNormalMatrix * aNormal);
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
  vShadow = (uShadowMatrix * world).xyz;  // orthographic: w is 1
  vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  for (int i = 0; i < 4; ++i) {
    if (i >= uPointCount) break;
    vec3 toLight = uPointPositionRange[i].xyz - world.xyz;
    float d = length(toLight);
    float fall = clamp(1.0 - d / uPointPositionRange[i].w, 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, toLight / max(d, 0.0001)), 0.0) * fall * fall;
  }
  vSun = uSunColor * max(dot(n, uSunDirection), 0.0);
  if (uUnlit > 0.5) {
    light = vec3(1.0);
    vSun = vec3(0.0);
  }
  float fog = FogVisibility(distance(world.xyz, uCameraPosition));
#if LIT_TEXTURED
  vLight = light;
  vFog = fog;
#else
  // A plain colour is known here, so the fragment stage only adds the shadowed sun.
  vLight = mix(uFogColor, uColor.rgb * light + uEmission, fog);
  vSun *= uColor.rgb * fog;
#endif
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kLitFragment = R"(
in vec2 vUv;
in vec3 vShadow;
in vec3 vLight;
in vec3 vSun;
#if LIT_TEXTURED
in float vFog;
#endif
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uFogColor;
out vec4 fragColor;
#if LIT_TEXTURED
uniform sampler2D uTexture;
#endif
#if LIT_SHADOWED
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;  // 0 to 1
#endif
void main() {
  vec3 sun = vSun;
#if LIT_SHADOWED
  // Beyond the map's far side nothing is known to cast.
  float lit = vShadow.z < 1.0 ? texture(uShadowMap, vShadow) : 1.0;
  sun *= 1.0 - uShadowStrength + uShadowStrength * lit;
#endif
#if LIT_TEXTURED
  vec4 base = uColor * texture(uTexture, vUv);
  vec3 color = base.rgb * (vLight + sun) + uEmission;
  fragColor = vec4(mix(uFogColor, color, vFog), base.a);
#else
  fragColor = vec4(vLight + sun, uColor.a);
#endif
}
)";

inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

inline constexpr const char* kDepthFragment = R"(
void main() {}
)";

// A procedural sky on a screen-covering grid, drawn after the opaque scene at the far plane so
// that only pixels left uncovered are shaded. Light scattered toward the eye grows with the length
// of air the view ray crosses: short at the zenith, long at the horizon, longer in a thicker
// atmosphere; blue scatters most, so thin air looks deep blue and thick air pale. Exposure scales
// the light before a soft tone curve, so raising it brightens the whole sky. The colour is worked
// out per grid vertex; the sun's disc is drawn as a sprite.
inline constexpr const char* kSkyVertex = R"(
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
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSpin;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec4 vColor;
void main() {
  float s = sin(radians(aSpin));
  float c = cos(radians(aSpin));
  vec2 r = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) * aCenterSize.w;
  vec3 world = aCenterSize.xyz + uCameraRight * r.x + uCameraUp * r.y;
  vUv = aCorner + vec2(0.5);
  vColor = aColor;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

inline constexpr const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

}  // namespace engine::shaders
