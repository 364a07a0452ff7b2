/*
 * Draws a prepared FrameData with OpenGL or OpenGL ES: the shadow map first, then for each camera
 * a clear, the opaque items, the sky, the transparent items and the particles, and last the
 * overlay. Impl owns the GL objects and mirrors meshes and textures on the GPU, keyed by id and
 * uploaded again when their version changes. PassClock times the passes between BeginFrame and
 * EndFrame. GL state carries over from one pass to the next, so the order of calls matters, and
 * the context that created the objects must be current when Draw runs.
 */
#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <unordered_map>

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> locations;
  // Asks GL once per name and keeps the answer, including -1 for a uniform the program does not
  // have. GL ignores writes to location -1, so callers can set the same uniforms on variants that
  // compile some of them away.
  GLint Loc(const char* name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    const GLint l = glGetUniformLocation(id, name);
    locations.emplace(name, l);
    return l;
  }
};

// Returns 0 on failure with the compiler's message in `log`; the failed shader object is already
// deleted, so the caller has nothing to free.
GLuint CompileStage(GLenum stage, const std::string& source, std::string& log) {
  const GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buffer[2048];
    glGetShaderInfoLog(s, sizeof buffer, nullptr, buffer);
    log = buffer;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Builds a program from two shader files, each after `header` (the profile's version line and
// any variant defines).
bool BuildProgram(Program& p, const std::string& header, const char* vs, const char* fs) {
  std::string log;
  const GLuint v = CompileStage(GL_VERTEX_SHADER, header + std::string(shaders::Source(vs)), log);
  // The second stage is compiled only if the first succeeded, so `log` holds the message of the
  // one stage that the error below names.
  const GLuint f = v ? CompileStage(GL_FRAGMENT_SHADER, header + std::string(shaders::Source(fs)), log) : 0;
  const std::string name = std::string(vs) + " and " + fs;
  if (!v || !f) {
    Log::Error("render", "shader " + std::string(v ? fs : vs) + " does not compile: " + log);
    if (v) glDeleteShader(v);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, v);
  glAttachShader(p.id, f);
  glLinkProgram(p.id);
  // Deleting an attached shader only marks it; GL frees it together with the program, so p.id is
  // the one name left to manage.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buffer[2048];
    glGetProgramInfoLog(p.id, sizeof buffer, nullptr, buffer);
    Log::Error("render", "shaders " + name + " do not link: " + buffer);
    return false;
  }
  return true;
}

// GL_FALSE means the matrix goes up as stored, in column-major order, with the translation in
// m[12] to m[14].
void SetMatrix(Program& p, const char* name, const Matrix4& m) { glUniformMatrix4fv(p.Loc(name), 1, GL_FALSE, m.m); }
void SetVec3(Program& p, const char* name, Vector3 v) { glUniform3f(p.Loc(name), v.x, v.y, v.z); }
void SetRgb(Program& p, const char* name, Color c) { glUniform3f(p.Loc(name), c.r, c.g, c.b); }

// Times the passes of each frame: main-thread time in their GL calls, and, where the driver has
// timer queries, their time on the GPU. Query results are read three frames later, when they are
// ready, so that reading never waits for the GPU.
class PassClock {
public:
  using clock = std::chrono::steady_clock;

  void Init(bool gles) {
    // Desktop GL has timer queries in core from 3.3, which epoxy reports as 33; older contexts
    // need the extension. Without either, only CPU times are kept.
    gpu = gles ? epoxy_has_gl_extension("GL_EXT_disjoint_timer_query")
               : (epoxy_gl_version() >= 33 || epoxy_has_gl_extension("GL_ARB_timer_query"));
  }
  // Gathers the queries still held by the slots into the pool so that one call deletes them
  // together; the context must be current.
  void Delete() {
    for (Slot& s : slots)
      for (auto& [pass, q] : s.queries) pool.push_back(q);
    if (!pool.empty()) glDeleteQueries(GLsizei(pool.size()), pool.data());
    pool.clear();
  }

  void BeginFrame() {
    // The slots form a ring: frame 3 returns to slot 0 and reads the queries that frame 0 issued
    // before using the slot again.
    slot = frame % kSlots;
    Slot& s = slots[slot];
    if (s.pending) {
      double ms[kRenderPassCount] = {};
      bool ready = true;
      for (auto& [pass, q] : s.queries) {
        GLuint available = 0;
        glGetQueryObjectuiv(q, GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) ready = false;
      }
      for (auto& [pass, q] : s.queries) {
        // The results are used only if the whole slot is ready; otherwise they are dropped and the
        // previous gpuMs stand, so a partial frame is never shown. Times are summed because a pass
        // can be entered more than once, as Clear is with several cameras. The queries return to
        // the pool either way.
        if (ready) {
          GLuint64 ns = 0;
          glGetQueryObjectui64v(q, GL_QUERY_RESULT, &ns);
          ms[pass] += double(ns) / 1e6;
        }
        pool.push_back(q);
      }
      if (ready) {
        std::copy(std::begin(ms), std::end(ms), gpuMs);
        gpuKnown = true;
      }
      s.queries.clear();
      s.pending = false;
    }
    std::fill(std::begin(cpuMs), std::end(cpuMs), 0.0);
  }

  // Leaves the running pass first, since GL allows only one GL_TIME_ELAPSED query to be active at
  // a time. The query goes into the current slot, so BeginFrame must have run.
  void Enter(RenderPass pass) {
    Leave();
    current = int(pass);
    started = clock::now();
    if (!gpu) return;
    GLuint q = 0;
    if (pool.empty()) {
      glGenQueries(1, &q);
    } else {
      q = pool.back();
      pool.pop_back();
    }
    glBeginQuery(GL_TIME_ELAPSED, q);
    slots[slot].queries.emplace_back(current, q);
  }

  void Leave() {
    // No pass is running when current is -1, so a second Leave does nothing and does not end a
    // query that was never begun.
    if (current < 0) return;
    cpuMs[current] += std::chrono::duration<double, std::milli>(clock::now() - started).count();
    if (gpu) glEndQuery(GL_TIME_ELAPSED);
    current = -1;
  }

  void EndFrame(RenderStats& stats) {
    Leave();
    // A frame that issued no queries leaves its slot not pending, so BeginFrame has nothing to
    // collect from it.
    slots[slot].pending = !slots[slot].queries.empty();
    ++frame;
    std::copy(std::begin(cpuMs), std::end(cpuMs), stats.passCpuMs);
    // GPU times are reported only once a full set has been read; they belong to an earlier frame
    // than the CPU times beside them.
    stats.gpuTimed = gpu && gpuKnown;
    if (stats.gpuTimed) std::copy(std::begin(gpuMs), std::end(gpuMs), stats.passGpuMs);
  }

private:
  static constexpr int kSlots = 3;
  struct Slot {
    std::vector<std::pair<int, GLuint>> queries;  // pass, query
    bool pending = false;
  };
  bool gpu = false;
  Slot slots[kSlots];
  std::vector<GLuint> pool;
  uint64_t frame = 0;
  int slot = 0;
  int current = -1;
  clock::time_point started;
  double cpuMs[kRenderPassCount] = {};
  double gpuMs[kRenderPassCount] = {};
  bool gpuKnown = false;
};

// The version is that of the mesh data last uploaded; a vao of 0 means nothing has been uploaded
// yet.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint32_t version = 0;
};

struct GpuTexture {
  GLuint id = 0;
  uint32_t version = 0;
};

}  // namespace

struct GlRenderer::Impl {
  bool ok = false;
  bool abandoned = false;
  uint64_t generation = 0;
  // Lit variants by index: bit 0 samples the main texture, bit 1 the shadow map.
  static constexpr int kLitTextured = 1, kLitShadowed = 2, kLitVariants = 4;
  Program lit[kLitVariants];
  Program depth, sky, particle, sprite;
  GLuint skyVao = 0, skyVbo = 0;
  GLsizei skyVertices = 0;
  GLuint whiteTexture = 0;
  std::shared_ptr<Texture> softDot = Texture::SoftDot(64);
  GLuint shadowTexture = 0, shadowFbo = 0;
  bool shadowsOn = false;
  int shadowSize = 0;
  GLuint particleVao = 0, particleCornerVbo = 0, particleInstanceVbo = 0;
  size_t particleCapacity = 0;
  GLuint spriteVao = 0, spriteVbo = 0, spriteIbo = 0;
  size_t spriteVboBytes = 0, spriteIboBytes = 0;
  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::unordered_map<uint64_t, GpuTexture> textures;
  PassClock passes;

  // The released id does not say what it belonged to, so both maps are tried. An id that was never
  // drawn is in neither and is passed over.
  void DeleteReleased() {
    for (uint64_t id : GpuResource::TakeReleased()) {
      if (auto it = meshes.find(id); it != meshes.end()) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        meshes.erase(it);
      }
      if (auto it = textures.find(id); it != textures.end()) {
        glDeleteTextures(1, &it->second.id);
        textures.erase(it);
      }
    }
  }

  // Clearing the maps together with the GL objects makes the next use of a mesh or texture upload
  // it afresh; entries left behind would name deleted objects.
  void DeleteUploads() {
    for (auto& [id, m] : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures) glDeleteTextures(1, &t.id);
    meshes.clear();
    textures.clear();
  }

  GpuMesh* Upload(const Mesh& mesh) {
    // A new entry starts zeroed, so its vao of 0 leads to the upload path. References into an
    // unordered_map survive later insertions, so the returned pointer stays good until the entry
    // is erased.
    GpuMesh& g = meshes[mesh.GpuId()];
    if (g.vao && g.version == mesh.Version()) return &g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
    }
    // The vertex array is bound before the buffers because it records the index buffer binding and
    // the attribute layout. On a new version the same names are kept and glBufferData replaces
    // their storage.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.Vertices().size() * sizeof(MeshVertex)), mesh.Vertices().data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.Indices().size() * sizeof(uint32_t)), mesh.Indices().data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    g.version = mesh.Version();
    return &g;
  }

  // Returns a name and leaves the binding to the caller. An upload does bind the texture on the
  // active unit, so unit 0 must be active or the shadow map's binding on unit 1 would be replaced.
  GLuint TextureId(const Texture* t) {
    // A missing or empty texture becomes plain white, which leaves a colour multiplied by it
    // unchanged.
    if (!t || t->Width() <= 0 || t->Height() <= 0) return whiteTexture;
    GpuTexture& g = textures[t->GpuId()];
    if (g.id && g.version == t->Version()) return g.id;
    t->Paint();
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    // Rows are stored top first; GL's first row is v = 0, the bottom.
    const size_t row = size_t(t->Width()) * 4;
    // With a height of 4, destination row 0 is copied from source row 3 and row 3 from row 0.
    std::vector<uint8_t> flipped(t->Pixels().size());
    for (int y = 0; y < t->Height(); ++y)
      std::copy_n(&t->Pixels()[size_t(t->Height() - 1 - y) * row], row, &flipped[size_t(y) * row]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    const bool linear = t->filter == Texture::Filter::Linear;
    // Mipmaps are picked, not blended: trilinear filtering costs software rendering dearly.
    if (t->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    // The mipmap filters are chosen only where mipmaps were generated; with them and no mip levels
    // the texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    t->mipmaps ? (linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                               : (linear ? GL_LINEAR : GL_NEAREST));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = t->wrap == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.version = t->Version();
    t->PixelsUploaded();
    return g.id;
  }

  void EnsureShadowMap(int size) {
    // Storage is replaced only when the size changes; the texture and framebuffer names live on
    // and are reused.
    if (shadowTexture && shadowSize == size) return;
    if (!shadowTexture) {
      glGenTextures(1, &shadowTexture);
      glGenFramebuffers(1, &shadowFbo);
    }
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns whether the reference depth is less than or equal to
    // the stored one, rather than the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    // The framebuffer has depth only, so colour output and reading are switched off.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize = size;
  }

  void DrawShadows(const FrameData& f, RenderStats& stats) {
    EnsureShadowMap(f.shadowResolution);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    passes.Enter(RenderPass::Shadow);
    glViewport(0, 0, shadowSize, shadowSize);
    // glClear obeys the depth mask, so writing must be on before the depth is cleared.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more on steep slopes, so that a lit surface
    // does not shadow itself through rounding.
    glPolygonOffset(2.f, 4.f);
    // Front faces only: closed shapes cast the same shadow at half the work; double-sided
    // materials cast from both sides.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glUseProgram(depth.id);
    SetMatrix(depth, "uViewProj", f.lightViewProj);
    for (const DrawItem& d : f.shadowCasters) {
      if (d.material->doubleSided)
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
      GpuMesh* g = Upload(*d.mesh);
      glBindVertexArray(g->vao);
      SetMatrix(depth, "uModel", d.model);
      // The last argument is a byte offset into the index buffer: firstIndex 30 with 4-byte
      // indices starts at byte 120.
      glDrawElements(GL_TRIANGLES, GLsizei(d.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(size_t(d.firstIndex) * 4));
      ++stats.drawCalls;
      stats.triangles += d.indexCount / 3;
      stats.shadowTriangles += d.indexCount / 3;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Returns to the default framebuffer; the viewport is still the shadow map's, and Draw sets it
    // again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  void SetFrameUniforms(const FrameData& f, const CameraPass& pass, const Matrix4& shadowMatrix) {
    // The four lit programs each hold their own uniforms, and DrawItems switches between them
    // freely, so each one needs the frame's values.
    for (Program& p : lit) SetFrameUniforms(p, f, pass, shadowMatrix);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    // Soft: the comparison filtered over 2 x 2 texels; hard: one texel.
    const GLint filter = f.softShadows ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // DrawItems and TextureId bind on the active unit, so unit 0 must be active again before they
    // run.
    glActiveTexture(GL_TEXTURE0);
    shadowsOn = f.shadows;
  }

  static void SetFrameUniforms(Program& lit, const FrameData& f, const CameraPass& pass, const Matrix4& shadowMatrix) {
    glUseProgram(lit.id);
    SetMatrix(lit, "uViewProj", pass.viewProj);
    SetMatrix(lit, "uShadowMatrix", shadowMatrix);
    SetVec3(lit, "uSunDirection", f.sunDirection);
    SetRgb(lit, "uSunColor", f.hasSun ? f.sunColor : Color::Black());
    SetRgb(lit, "uAmbientSky", f.ambientSky);
    SetRgb(lit, "uAmbientGround", f.ambientGround);
    glUniform1f(lit.Loc("uShadowStrength"), f.shadowStrength);
    SetVec3(lit, "uCameraPosition", pass.position);
    glUniform4f(lit.Loc("uFogParams"), float(int(f.fog)), f.fogStart, f.fogEnd, f.fogDensity);
    SetRgb(lit, "uFogColor", f.fogColor);
    // The uniform arrays hold four lights, and any beyond the first four in the list are left out.
    // Light 2 fills pr[8] to pr[11] and pc[6] to pc[8]; unused entries stay zero.
    const int n = int(std::min<size_t>(f.points.size(), 4));
    glUniform1i(lit.Loc("uPointCount"), n);
    float pr[16] = {}, pc[12] = {};
    for (int i = 0; i < n; ++i) {
      const auto& p = f.points[size_t(i)];
      pr[i * 4] = p.position.x;
      pr[i * 4 + 1] = p.position.y;
      pr[i * 4 + 2] = p.position.z;
      // The fourth component is the range, kept above zero.
      pr[i * 4 + 3] = std::max(p.range, 0.001f);
      pc[i * 3] = p.color.r;
      pc[i * 3 + 1] = p.color.g;
      pc[i * 3 + 2] = p.color.b;
    }
    glUniform4fv(lit.Loc("uPointPositionRange"), 4, pr);
    glUniform3fv(lit.Loc("uPointColor"), 4, pc);
    // Sampler uniforms hold unit numbers: the material's texture is on unit 0 and the shadow map
    // on unit 1, as bound by the caller.
    glUniform1i(lit.Loc("uTexture"), 0);
    glUniform1i(lit.Loc("uShadowMap"), 1);
  }

  // Draws items in list order and sets only what changed since the last one, so runs of items
  // sharing a program, material and mesh are cheap. SetFrameUniforms must have run for this
  // camera. Blending for opaque items is left as Draw set it.
  void DrawItems(const std::vector<DrawItem>& items, bool transparent, RenderStats& stats) {
    const Material* lastMaterial = nullptr;
    GLuint lastVao = 0;
    int variant = -1;
    for (const DrawItem& d : items) {
      const Material& m = *d.material;
      const Texture* texture = m.MainTexture().get();
      const bool receive = shadowsOn && d.receiveShadows && m.shader != ShaderKind::Unlit;
      // A textured item that receives shadows gives 1 | 2 = 3; an untextured one that receives
      // them gives 2. Unlit materials never take a shadowed variant.
      const int wanted = (texture ? kLitTextured : 0) | (receive ? kLitShadowed : 0);
      if (wanted != variant) {
        variant = wanted;
        glUseProgram(lit[variant].id);
        lastMaterial = nullptr;  // the material's uniforms belong to the program
      }
      Program& p = lit[variant];
      // Materials are compared by address, so consecutive items sharing one skip its uniforms, its
      // texture and its culling and blend state.
      if (&m != lastMaterial) {
        if (transparent) {
          glEnable(GL_BLEND);
          if (m.blend == BlendMode::Additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
          else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        if (m.doubleSided)
          glDisable(GL_CULL_FACE);
        else
          glEnable(GL_CULL_FACE);
        const Color c = m.GetColor();
        glUniform4f(p.Loc("uColor"), c.r, c.g, c.b, c.a);
        SetRgb(p, "uEmission", m.GetColor("_EmissionColor", Color::Black()));
        glUniform1f(p.Loc("uUnlit"), m.shader == ShaderKind::Unlit ? 1.f : 0.f);
        const Vector2 scale = m.GetTextureScale("_MainTex"), offset = m.GetTextureOffset("_MainTex");
        glUniform4f(p.Loc("uUvTransform"), scale.x, scale.y, offset.x, offset.y);
        // Without a texture the chosen variant does not sample one, so whatever is still bound
        // does no harm.
        if (texture) glBindTexture(GL_TEXTURE_2D, TextureId(texture));
        lastMaterial = &m;
      }
      GpuMesh* g = Upload(*d.mesh);
      // The array is compared by name after Upload, which may itself have bound a new one.
      if (g->vao != lastVao) {
        glBindVertexArray(g->vao);
        lastVao = g->vao;
      }
      SetMatrix(p, "uModel", d.model);
      glUniformMatrix3fv(p.Loc("uNormalMatrix"), 1, GL_FALSE, d.normalMatrix);
      glDrawElements(GL_TRIANGLES, GLsizei(d.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(size_t(d.firstIndex) * 4));
      ++stats.drawCalls;
      stats.triangles += d.indexCount / 3;
      if (variant & kLitShadowed) stats.lookupTriangles += d.indexCount / 3;
    }
  }

  // Drawn after the opaque scene at the far plane: only uncovered pixels are shaded.
  void DrawSky(const FrameData& f, const CameraPass& pass, RenderStats& stats) {
    const Material& m = *f.sky;
    glEnable(GL_DEPTH_TEST);
    // The cleared depth is 1, the far plane where the sky lies, so the test must accept equal
    // depths; GL_LESS would reject the sky everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky.id);
    SetMatrix(sky, "uInvViewProj", pass.invViewProj);
    glUniform1f(sky.Loc("uExposure"), m.GetFloat("_Exposure", 1.3f));
    glUniform1f(sky.Loc("uThickness"), m.GetFloat("_AtmosphereThickness", 1.f));
    SetRgb(sky, "uSkyTint", m.GetColor("_SkyTint", {0.5f, 0.5f, 0.5f, 1.f}));
    SetRgb(sky, "uGroundColor", m.GetColor("_GroundColor", {0.37f, 0.35f, 0.34f, 1.f}));
    SetVec3(sky, "uSunDirection", f.hasSun ? f.sunDirection : Vector3{0.f, -1.f, 0.f});
    SetRgb(sky, "uSunColor", f.hasSun ? f.sunColor : Color::Black());
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, skyVertices);
    ++stats.drawCalls;
    // Writing must be back on, since a depth mask left off would also stop later depth clears.
    glDepthMask(GL_TRUE);
  }

  void DrawParticles(const CameraPass& pass, RenderStats& stats) {
    if (pass.particles.empty()) return;
    glUseProgram(particle.id);
    SetMatrix(particle, "uViewProj", pass.viewProj);
    SetVec3(particle, "uCameraRight", pass.right);
    SetVec3(particle, "uCameraUp", pass.up);
    glUniform1i(particle.Loc("uTexture"), 0);
    glEnable(GL_BLEND);
    // Particles are still tested against the scene's depth but do not write it, so they cannot cut
    // holes in one another.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstanceVbo);
    for (const ParticleBatch& b : pass.particles) {
      if (b.instances.empty()) continue;
      // Capacity counts instances and at least doubles: with room for 100, a batch of 150
      // allocates 200. The buffer keeps its name, so the attribute pointers in particleVao stay
      // valid.
      if (b.instances.size() > particleCapacity) {
        particleCapacity = std::max(b.instances.size(), particleCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleCapacity * sizeof(ParticleInstance)), nullptr, GL_STREAM_DRAW);
      }
      // Batches share this buffer from its start. GL runs commands in order, so a draw already
      // issued still sees its own data.
      glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(b.instances.size() * sizeof(ParticleInstance)),
                      b.instances.data());
      glBlendFunc(GL_SRC_ALPHA, b.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      glBindTexture(GL_TEXTURE_2D, TextureId(b.texture ? b.texture.get() : softDot.get()));
      // Each instance is one quad, drawn as a strip over the four corners.
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(b.instances.size()));
      ++stats.drawCalls;
      stats.particles += int(b.instances.size());
    }
    glDepthMask(GL_TRUE);
  }

  void DrawOverlay(const FrameData& f, RenderStats& stats) {
    const SpriteBatch& batch = *f.overlay;
    if (batch.Commands().empty()) return;
    glViewport(0, 0, GLsizei(f.screen.x), GLsizei(f.screen.y));
    // With the depth test off, the order of the commands alone decides what lies on top.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // One blend function for colour and alpha: a separate alpha function sends software GL down
    // a much slower blending path, and the frame's alpha is never shown.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(sprite.id);
    glUniform2f(sprite.Loc("uScreen"), f.screen.x, f.screen.y);
    glUniform1i(sprite.Loc("uTexture"), 0);
    // The vertex array comes first because the index buffer bound below is part of its state.
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    const size_t vbytes = batch.Vertices().size() * sizeof(SpriteVertex),
                 ibytes = batch.Indices().size() * sizeof(uint32_t);
    // Grows as the particle buffer does, but counts bytes; both buffers are filled once and then
    // shared by the commands.
    if (vbytes > spriteVboBytes) {
      spriteVboBytes = std::max(vbytes, spriteVboBytes * 2);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spriteVboBytes), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vbytes), batch.Vertices().data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteIbo);
    if (ibytes > spriteIboBytes) {
      spriteIboBytes = std::max(ibytes, spriteIboBytes * 2);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(spriteIboBytes), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ibytes), batch.Indices().data());
    for (const SpriteBatch::Command& c : batch.Commands()) {
      if (c.clipped) {
        glEnable(GL_SCISSOR_TEST);
        // Clip rectangles count y from the top, GL from the bottom: on a screen 720 high, y = 100
        // and height 50 give 720 - 100 - 50 = 570. Negative sizes become 0, since glScissor
        // rejects them and would keep the previous rectangle.
        glScissor(GLint(c.clip.x), GLint(f.screen.y - c.clip.y - c.clip.height), GLsizei(std::max(c.clip.width, 0.f)),
                  GLsizei(std::max(c.clip.height, 0.f)));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      glBindTexture(GL_TEXTURE_2D, TextureId(c.texture.get()));
      glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(size_t(c.firstIndex) * 4));
      ++stats.drawCalls;
    }
    // The scissor also limits glClear, so one left on would confine the next frame's shadow clear.
    glDisable(GL_SCISSOR_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
};

GlRenderer::GlRenderer(bool gles) : m_impl(std::make_unique<Impl>()) {
  GpuResource::BeginMirror();  // from now on freed meshes and textures are reported to DeleteReleased
  Impl& g = *m_impl;
  // Remembered so that Shared and the destructor can tell whether the context that owns these
  // objects is still the current one.
  g.generation = Platform::GraphicsGeneration();
  const std::string header(shaders::Source(gles ? "Profile.es.glsl" : "Profile.gl.glsl"));
  g.ok = true;
  for (int v = 0; v < Impl::kLitVariants && g.ok; ++v) {
    // The defines follow the header because GLSL wants the version line first. Index 2 gives
    // LIT_TEXTURED 0 and LIT_SHADOWED 1.
    const std::string defines = header + "#define LIT_TEXTURED " + ((v & Impl::kLitTextured) ? "1" : "0") +
                                "\n#define LIT_SHADOWED " + ((v & Impl::kLitShadowed) ? "1" : "0") + "\n";
    g.ok = BuildProgram(g.lit[v], defines, "Lit.vert", "Lit.frag");
  }
  // Building stops at the first failure, so the log names one cause. The objects below are created
  // regardless, and callers learn the outcome from Ok().
  g.ok = g.ok && BuildProgram(g.depth, header, "Depth.vert", "Depth.frag") &&
         BuildProgram(g.sky, header, "Sky.vert", "Sky.frag") &&
         BuildProgram(g.particle, header, "Particle.vert", "Sprite.frag") &&
         BuildProgram(g.sprite, header, "Sprite.vert", "Sprite.frag");

  // The sky's grid: 16 x 12 cells over the whole of clip space, fine enough for the horizon's
  // gradient; more, smaller triangles cost software GL more than they show.
  {
    constexpr int kCols = 16, kRows = 12;
    std::vector<float> v;
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x) {
        // The first column runs from -1 to -0.875. Each cell adds two triangles, six vertices of
        // two floats, so the grid has 16 * 12 * 6 = 1152 vertices.
        const float x0 = -1.f + 2.f * x / kCols, x1 = -1.f + 2.f * (x + 1) / kCols;
        const float y0 = -1.f + 2.f * y / kRows, y1 = -1.f + 2.f * (y + 1) / kRows;
        v.insert(v.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
      }
    g.skyVertices = GLsizei(v.size() / 2);
    glGenVertexArrays(1, &g.skyVao);
    glBindVertexArray(g.skyVao);
    glGenBuffers(1, &g.skyVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.skyVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  }

  const uint32_t white = 0xffffffffu;
  glGenTextures(1, &g.whiteTexture);
  glBindTexture(GL_TEXTURE_2D, g.whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  // GL's default minifying filter expects mipmaps; this texture has none and would be incomplete
  // without a plain filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenVertexArrays(1, &g.particleVao);
  glBindVertexArray(g.particleVao);
  // A quad of side 1 around the origin, in strip order: lower left, lower right, upper left, upper
  // right.
  const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glGenBuffers(1, &g.particleCornerVbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.particleCornerVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenBuffers(1, &g.particleInstanceVbo);
  // An attribute pointer remembers the buffer bound when it is set, so attribute 0 keeps the
  // corners while attributes 1 to 3 read the instances.
  glBindBuffer(GL_ARRAY_BUFFER, g.particleInstanceVbo);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
  // A divisor of 1 moves the attribute on once per instance, so the four corners of a particle
  // share its values.
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  // Colour bytes are normalised, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleInstance),
                        reinterpret_cast<void*>(offsetof(ParticleInstance, rgba)));
  glVertexAttribDivisor(2, 1);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                        reinterpret_cast<void*>(offsetof(ParticleInstance, spin)));
  glVertexAttribDivisor(3, 1);

  glGenVertexArrays(1, &g.spriteVao);
  glBindVertexArray(g.spriteVao);
  glGenBuffers(1, &g.spriteVbo);
  glGenBuffers(1, &g.spriteIbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.spriteVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.spriteIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        reinterpret_cast<void*>(offsetof(SpriteVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex),
                        reinterpret_cast<void*>(offsetof(SpriteVertex, rgba)));
  // Unbinds the array so that later buffer bindings cannot alter the sprite layout.
  glBindVertexArray(0);
  // Made up front because SetFrameUniforms binds the shadow texture and sets its filter even in
  // frames without shadows.
  g.EnsureShadowMap(1024);
  g.passes.Init(gles);
}

GlRenderer::~GlRenderer() {
  GpuResource::EndMirror();
  Impl& g = *m_impl;
  // Object names mean something only in their own context; deleting them in a newer one could
  // destroy unrelated objects that were given the same numbers.
  if (g.abandoned || Platform::GraphicsGeneration() != g.generation || !Platform::Current() ||
      !Platform::Current()->HasGraphics())
    return;  // the context these objects lived in is gone
  g.DeleteUploads();
  for (Program& p : g.lit)
    if (p.id) glDeleteProgram(p.id);
  for (Program* p : {&g.depth, &g.sky, &g.particle, &g.sprite})
    if (p->id) glDeleteProgram(p->id);
  const GLuint vaos[] = {g.skyVao, g.particleVao, g.spriteVao};
  glDeleteVertexArrays(3, vaos);
  const GLuint buffers[] = {g.skyVbo, g.particleCornerVbo, g.particleInstanceVbo, g.spriteVbo, g.spriteIbo};
  glDeleteBuffers(5, buffers);
  g.passes.Delete();
  glDeleteTextures(1, &g.whiteTexture);
  glDeleteTextures(1, &g.shadowTexture);
  glDeleteFramebuffers(1, &g.shadowFbo);
}

bool GlRenderer::Ok() const { return m_impl->ok; }
uint64_t GlRenderer::Generation() const { return m_impl->generation; }
// Holds only a weak reference, so the renderer lives as long as its users do. A new one is made
// when the last has gone, was abandoned, belongs to an earlier graphics generation or was built
// for the other profile.
std::shared_ptr<GlRenderer> GlRenderer::Shared(bool gles) {
  static std::weak_ptr<GlRenderer> live;
  static bool liveGles = false;
  std::shared_ptr<GlRenderer> gl = live.lock();
  if (gl && gl->Generation() == Platform::GraphicsGeneration() && !gl->m_impl->abandoned && liveGles == gles) return gl;
  gl = std::make_shared<GlRenderer>(gles);
  live = gl;
  liveGles = gles;
  return gl;
}

// Makes no GL call itself; it only tells the destructor to leave the GL objects alone and Shared
// to stop handing this renderer out.
void GlRenderer::Abandon() { m_impl->abandoned = true; }

// Returns how many meshes and textures were dropped. The renderer stays usable, as the next Draw
// uploads what it needs; the context must be current.
size_t GlRenderer::DropUploads() {
  Impl& g = *m_impl;
  const size_t count = g.meshes.size() + g.textures.size();
  g.DeleteUploads();
  return count;
}

// Adds its counts to `stats` without zeroing them first, while EndFrame overwrites the pass times.
void GlRenderer::Draw(const FrameData& f, RenderStats& stats) {
  Impl& g = *m_impl;
  // Comes first, so that what was freed since the last frame is gone before new uploads are made.
  g.DeleteReleased();
  g.passes.BeginFrame();
  if (f.shadows) g.DrawShadows(f, stats);
  // Clip space to shadow-map texture space: [-1, 1] to [0, 1] on every axis.
  Matrix4 bias = Matrix4::Scale({0.5f, 0.5f, 0.5f});
  // Scaling by 0.5 and then adding 0.5 takes -1 to 0, 0 to 0.5 and 1 to 1.
  bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
  const Matrix4 shadowMatrix = bias * f.lightViewProj;

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  g.passes.Enter(RenderPass::Clear);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, GLsizei(f.screen.x), GLsizei(f.screen.y));
  glDepthMask(GL_TRUE);
  // A clear of the whole screen is nearly free in software GL (tiles start out cleared); a
  // scissored one is drawn like a full-screen quad. A camera that covers the screen clears it
  // whole; only cameras on part of it clear through a scissor. Stencil is cleared with depth
  // although nothing uses it: the two share their texels, and clearing depth alone would have to
  // keep the stencil bits.
  constexpr GLbitfield kDepth = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  const auto coversScreen = [&f](const CameraPass& p) {
    return p.viewport[0] <= 0 && p.viewport[1] <= 0 && p.viewport[2] >= int(f.screen.x) &&
           p.viewport[3] >= int(f.screen.y);
  };
  // The whole screen needs its own clear when no camera will do it: there are none, the first
  // covers only a part, or the first keeps the colour already there.
  if (f.passes.empty() || !coversScreen(f.passes.front()) || f.passes.front().clear == CameraClear::DepthOnly) {
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | kDepth);
  }
  for (const CameraPass& pass : f.passes) {
    g.passes.Enter(RenderPass::Clear);
    glViewport(pass.viewport[0], pass.viewport[1], pass.viewport[2], pass.viewport[3]);
    // glClear ignores the viewport, so without the scissor a camera on part of the screen would
    // wipe what others drew.
    if (!coversScreen(pass)) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(pass.viewport[0], pass.viewport[1], pass.viewport[2], pass.viewport[3]);
    }
    glDepthMask(GL_TRUE);
    // The sky paints every pixel the scene leaves uncovered: its colour needs no clear.
    const bool skyFills = pass.clear == CameraClear::Sky && f.sky;
    if (pass.clear == CameraClear::DepthOnly || skyFills) {
      glClear(kDepth);
    } else {
      const Color bg = pass.background;
      glClearColor(bg.r, bg.g, bg.b, 1.f);
      glClear(GL_COLOR_BUFFER_BIT | kDepth);
    }
    glDisable(GL_SCISSOR_TEST);

    // Sets the state afresh for each camera, because the sky, transparent and particle passes of
    // the one before changed blending and culling, and the shadow pass changed the depth function.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    g.passes.Enter(RenderPass::Opaque);
    g.SetFrameUniforms(f, pass, shadowMatrix);
    g.DrawItems(pass.opaque, false, stats);
    if (skyFills) {
      g.passes.Enter(RenderPass::Sky);
      g.DrawSky(f, pass, stats);
    }
    g.passes.Enter(RenderPass::Transparent);
    // Transparent items are hidden by opaque ones but write no depth, so they do not hide each
    // other; they are drawn in the order the list gives.
    glDepthMask(GL_FALSE);
    g.DrawItems(pass.transparent, true, stats);
    glDepthMask(GL_TRUE);
    g.passes.Enter(RenderPass::Particles);
    g.DrawParticles(pass, stats);
  }
  // The overlay comes after the last camera, so it covers all of them.
  if (f.overlay) {
    g.passes.Enter(RenderPass::Overlay);
    g.DrawOverlay(f, stats);
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  // Closes the last pass's timing, so it must follow the final GL calls that should be counted.
  g.passes.EndFrame(stats);
}

}  // namespace engine
