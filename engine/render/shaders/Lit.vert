// Lit surfaces. Software rendering pays for every pixel, so all lighting but the shadow lookup
// is worked out per vertex (ambient, sun, point lights, fog); shapes are divided finely enough
// for that (the ground plane too). The shadow is one filtered lookup (2 x 2 comparisons) when
// soft, one plain comparison when hard. The fragment stage is built in variants: LIT_TEXTURED
// samples the main texture, LIT_SHADOWED the shadow map; software GL runs both sides of a
// branch, so a surface without a texture or a shadow must not carry the lookup at all.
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
#if LIT_SHADOWED
out vec3 vSun;  // untextured: the sun's share, fogged
#endif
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
  vec3 sun = uSunColor * max(dot(n, uSunDirection), 0.0);
  if (uUnlit > 0.5) {
    light = vec3(1.0);
    sun = vec3(0.0);
  }
  float fog = FogVisibility(distance(world.xyz, uCameraPosition));
#if LIT_TEXTURED
  vFog = fog;
#else
  // A plain colour is known here, so the fragment stage only adds the shadowed sun.
  light = mix(uFogColor, uColor.rgb * light + uEmission, fog);
  sun *= uColor.rgb * fog;
#endif
#if LIT_SHADOWED
  vLight = light;
  vSun = sun;
#else
  // Without a shadow the sun's share is added here: one value fewer to carry to every pixel.
  vLight = light + sun;
#endif
  gl_Position = uViewProj * world;
}
