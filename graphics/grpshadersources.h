#ifndef MOPRA_GRAPHICS_GRPSHADERSOURCES_H
#define MOPRA_GRAPHICS_GRPSHADERSOURCES_H

// One built-in classic program: its name, GLSL texts and description.
struct GRPSHADERSOURCE
{
  const char* name;
  const char* vertex;
  const char* fragment;
  const char* description;
};

// The 55 built-in programs of the classic renderer, in library order, ended
// by a row whose name is null. Several rows share a source text.
extern const GRPSHADERSOURCE GRPSHADERSOURCES[];

#endif
