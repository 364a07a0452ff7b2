#version 300 es
// Put in front of every shader stage on OpenGL ES 3.0 (phones, tablets, --gles). ES has no
// default precision for floats in the fragment stage, nor for shadow samplers anywhere.
precision highp float;
precision highp int;
precision mediump sampler2DShadow;
