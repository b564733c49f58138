#ifndef MOPRA_PLATFORM_GRPSETTINGS_H
#define MOPRA_PLATFORM_GRPSETTINGS_H

// The process-wide settings record in its three groups. Built-in defaults
// first; the application's constructor and defaults, then the settings file
// (GRPCONFIG) overwrite them. It is not reset between runs of a restart.
struct GRPSETTINGS
{
  //--- SCREEN
  bool windowed = false; // "isfull" not "yes"
  int resolutionX = 1920;
  int resolutionY = 1080;
  int positionX = -1;
  int positionY = -1;
  bool visible = true; // no key
  //--- SOUND
  bool soundActive = false; // "isactive"
  int generalVolume = 100;  // per cent
  //--- QUALITY
  bool lighting = true;
  int bloom = 1;
  int shadowDetail = 5;
  int motionBlur = 1;
  int ambientOcclusion = 1;
  int modelDetail = 5;
  int multisampling = 0; // samples per pixel, 0 none
  int textureDetail = 5;
  int lightningDetail = 5;
  int renderDetail = 5;
  int fogDetail = 5;
  int antialiasingLevel = 4;
  int physicLevel = 3;

  // The record of the process.
  static GRPSETTINGS& Get();
};

// The sound switch: copied from SOUND isactive when the settings file is
// read; the platform factory chooses the sound manager by it once per run.
extern bool GRPAPPLICATION_SOUNDENABLED;

#endif
