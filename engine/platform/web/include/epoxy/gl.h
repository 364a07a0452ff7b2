// The GL entry points for the browser build. The desktop build loads GL through libepoxy; in the
// browser the context is always WebGL 2 (OpenGL ES 3.0), whose functions Emscripten links
// directly. The few epoxy queries the renderer and the platform make are answered here.
#pragma once

#include <GLES3/gl3.h>

#include <cstring>

// Timer queries (EXT_disjoint_timer_query): WebGL 2 offers them only to pages that ask for the
// extension, and the renderer's GPU timing is a desktop diagnostic, so the browser build reports
// the extension missing and these names only have to compile.
#ifndef GL_TIME_ELAPSED
#define GL_TIME_ELAPSED 0x88BF
#endif
inline void glGetQueryObjectui64v(GLuint, GLenum, GLuint64* value) {
  if (value) *value = 0;
}

inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
inline bool epoxy_has_gl_extension(const char* name) {
  if (std::strcmp(name, "GL_EXT_disjoint_timer_query") == 0) return false;
  const GLubyte* all = glGetString(GL_EXTENSIONS);
  return all && name && std::strstr(reinterpret_cast<const char*>(all), name);
}
