#ifndef MOPRA_UI_GRPWIDGETDRAWLIST_H
#define MOPRA_UI_GRPWIDGETDRAWLIST_H

#include <cstddef> // size_t
#include <cstdint>
#include <vector>

class GRPELEMENT;
class GRPMATRIX;

// What a page draws in one frame: the draw walk records blending switches,
// parts and overflow clips in order, and the list replays them afterwards.
// Its signature sums up everything the replay reads (parts, programs, world
// matrices, colours, the animation time of playing pictures, clips, the view
// and the page's change count), so two frames with equal signatures draw the
// same pixels.
class GRPWIDGETDRAWLIST
{
public:
  void Begin(const GRPMATRIX* view, const GRPMATRIX* projection, uint64_t changes);
  void End() { recording = false; }
  bool IsRecording() const { return recording; }
  void AddBlend(bool on);
  void AddPart(GRPELEMENT* element);
  void AddClip(bool push, int32_t left, int32_t bottom, int32_t right, int32_t top);
  uint64_t GetSignature() const { return signature; }
  bool IsEmpty() const { return commands.empty(); }
  // The blending the replay leaves on.
  bool GetLastBlend() const { return lastBlend; }

  // Draws the commands, the meshes of parts not yet uploaded a few at a
  // time ahead of their draws. Into a cache, blending keeps colour and the
  // transmittance of what lies below in alpha (see GRPWIDGETCACHE).
  void Replay(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection,
              bool intoCache) const;
  static void DrawPart(GRPELEMENT* element, const GRPMATRIX* view, const GRPMATRIX* viewProjection,
                       const GRPMATRIX* projection);
  static void SetBlend(bool on, bool intoCache);

private:
  enum KIND
  {
    BLEND,
    PART,
    CLIP,
  };
  struct COMMAND
  {
    KIND kind;
    GRPELEMENT* element;
    bool on;
    int32_t rect[4];
  };
  void Mix(const void* data, size_t size);
  // Uploads the meshes of the parts among commands [from, end).
  void Upload(size_t from, size_t end) const;
  // A part whose pictures change by themselves from frame to frame.
  static bool Plays(GRPELEMENT* element);

  std::vector<COMMAND> commands;
  uint64_t signature = 0;
  bool recording = false;
  bool lastBlend = false;
};

#endif
