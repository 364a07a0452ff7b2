// Particles: one camera-facing quad per instance, turned by its spin (degrees) and scaled by its
// size; drawn with Sprite.frag.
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
