#ifndef MOPRA_PLATFORM_VIDEOFACTORY_H
#define MOPRA_PLATFORM_VIDEOFACTORY_H

// The video-factory interface, kept by the platform factory and deleted with
// it. The video subsystem derives its factory from it.
class VIDEOFACTORY
{
public:
  virtual ~VIDEOFACTORY() = default;
};

#endif
