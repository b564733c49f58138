/*
 * Gives derived classes a decoder pointer that starts null and that this class's destructor does
 * not delete.
 */
#ifndef MOPRA_MEDIA_MEDIAFILE_H
#define MOPRA_MEDIA_MEDIAFILE_H

class MEDIACODEC;

// A media file with its decoder.
class MEDIAFILE
{
public:
  MEDIAFILE() = default;
  virtual ~MEDIAFILE() = default;
  MEDIAFILE(const MEDIAFILE&) = delete;
  MEDIAFILE& operator=(const MEDIAFILE&) = delete;

protected:
  MEDIACODEC* codec = nullptr;
};

#endif
