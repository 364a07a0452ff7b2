#version 330 core
// Put in front of every shader stage on desktop OpenGL 3.3 core. The stages themselves are
// written to what GLSL 3.30 and GLSL ES 3.00 share.
