// Fragment stage of the lit surfaces (see Lit.vert): the shadowed sun, the texture and fog.
in vec2 vUv;
in vec3 vShadow;
in vec3 vLight;
#if LIT_SHADOWED
in vec3 vSun;
#endif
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
#if LIT_SHADOWED
  // Beyond the map's far side nothing is known to cast.
  float lit = vShadow.z < 1.0 ? texture(uShadowMap, vShadow) : 1.0;
  vec3 light = vLight + vSun * (1.0 - uShadowStrength + uShadowStrength * lit);
#else
  vec3 light = vLight;  // the sun's share already in
#endif
#if LIT_TEXTURED
  vec4 base = uColor * texture(uTexture, vUv);
  vec3 color = base.rgb * light + uEmission;
  fragColor = vec4(mix(uFogColor, color, vFog), base.a);
#else
  fragColor = vec4(light, uColor.a);
#endif
}
