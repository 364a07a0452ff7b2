// Fragment stage of the lit surfaces (see Lit.vert): the shadowed sun, the texture and fog.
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
