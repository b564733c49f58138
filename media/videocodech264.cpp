#include "media/videocodech264.h"

#include "foundation/kbuffer.h"
#include "foundation/kbufferbits.h"
#include "media/mediaframereader.h"

namespace
{
// Profiles whose sets carry the chroma format and bit depths.
bool HasChromaInfo(uint32_t profile)
{
  static const uint32_t PROFILES[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134};
  for (uint32_t p : PROFILES)
    if (p == profile)
      return true;
  return false;
}

// The set without the 0x03 bytes the encoder put after each pair of zero
// bytes (so that no start code appears inside it).
std::vector<uint8_t> RemoveEmulationPrevention(const std::vector<uint8_t>& bytes)
{
  std::vector<uint8_t> out;
  out.reserve(bytes.size());
  int zeros = 0;
  for (uint8_t byte : bytes)
  {
    if (zeros >= 2 && byte == 3)
    {
      zeros = 0;
      continue;
    }
    zeros = byte == 0 ? zeros + 1 : 0;
    out.push_back(byte);
  }
  return out;
}

// The standard allows 255 offsets; more means a broken set.
const uint32_t MAX_CYCLE_OFFSETS = 255;

// Passes over one scaling list of count entries: each entry's delta is
// there until the running scale comes to 0, which repeats the last scale.
void SkipScalingList(KBUFFERBITS& bits, int count)
{
  int32_t lastScale = 8;
  int32_t nextScale = 8;
  for (int k = 0; k < count && !bits.IsExhausted(); k++)
  {
    if (nextScale != 0)
    {
      // Wider than the delta: a broken set may give any value.
      int64_t delta = bits.GetSE();
      nextScale = (int32_t)(((lastScale + delta) % 256 + 256) % 256);
    }
    if (nextScale != 0)
      lastScale = nextScale;
  }
}

// The chroma format, 0 (monochrome) for colour planes coded apart.
uint32_t ReadChromaInfo(KBUFFERBITS& bits)
{
  uint32_t chromaFormat = bits.GetUE();
  bool separatePlanes = chromaFormat == 3 && bits.GetBits(1);
  bits.GetUE();      // bit_depth_luma_minus8
  bits.GetUE();      // bit_depth_chroma_minus8
  bits.GetBits(1);   // qpprime_y_zero_transform_bypass_flag
  if (bits.GetBits(1)) // seq_scaling_matrix_present_flag
  {
    // Each list's presence flag comes right before the list: six of 4x4,
    // then two (six in 4:4:4) of 8x8.
    int lists = chromaFormat == 3 ? 12 : 8;
    for (int list = 0; list < lists; list++)
      if (bits.GetBits(1))
        SkipScalingList(bits, list < 6 ? 16 : 64);
  }
  return separatePlanes ? 0 : chromaFormat;
}

// Pixels per crop offset across and down: the chroma subsampling of the
// format (none for monochrome), down doubled for field pictures.
void CropUnits(uint32_t chromaFormat, uint32_t frameMbsOnly, int64_t* across, int64_t* down)
{
  *across = chromaFormat == 1 || chromaFormat == 2 ? 2 : 1;
  *down = (chromaFormat == 1 ? 2 : 1) * (2 - (int64_t)frameMbsOnly);
}

bool SkipPictureOrder(KBUFFERBITS& bits)
{
  bits.GetUE(); // log2_max_frame_num_minus4
  uint32_t type = bits.GetUE();
  if (type == 0)
    bits.GetUE();
  else if (type == 1)
  {
    bits.GetBits(1);
    bits.GetSE();
    bits.GetSE();
    uint32_t cycle = bits.GetUE();
    if (cycle > MAX_CYCLE_OFFSETS)
      return false;
    for (uint32_t i = 0; i < cycle; i++)
      bits.GetSE();
  }
  return true;
}

// aspect_ratio_idc of a ratio given by its own width and height.
const uint32_t EXTENDED_SAR = 255;

// 25 unless the VUI carries timing information.
float ReadFrameRate(KBUFFERBITS& bits)
{
  float rate = 25.0f;
  if (!bits.GetBits(1)) // vui_parameters_present_flag
    return rate;
  if (bits.GetBits(1) && bits.GetBits(8) == EXTENDED_SAR) // aspect_ratio_idc
    bits.GetBits(32);                                     // sar_width, sar_height
  if (bits.GetBits(1))
    bits.GetBits(1); // overscan_appropriate_flag
  if (bits.GetBits(1))
  {
    bits.GetBits(3); // video_format
    bits.GetBits(1); // video_full_range_flag
    if (bits.GetBits(1))
      bits.GetBits(24); // colour primaries, transfer, matrix
  }
  if (bits.GetBits(1))
  {
    bits.GetUE();
    bits.GetUE();
  }
  if (bits.GetBits(1)) // timing_info_present_flag
  {
    uint32_t units = bits.GetBits(32);
    uint32_t scale = bits.GetBits(32);
    bits.GetBits(1); // fixed_frame_rate_flag
    if (units != 0)
      rate = (float)scale / (float)units * 0.5f;
  }
  return rate;
}
} // namespace

VIDEOCODECH264::~VIDEOCODECH264()
{
  delete reader;
  reader = nullptr;
}

bool VIDEOCODECH264::Open(const char16_t* path)
{
  if (!reader)
    return false;
  reader->SetWantVideo(true);
  reader->SetWantAudio(true);
  if (reader->Open(path))
    return true;
  failure = reader->GetFailure();
  delete reader;
  reader = nullptr;
  return false;
}

bool VIDEOCODECH264::ParseSPS(const std::vector<uint8_t>& bytes)
{
  width = 1920;
  height = 1080;
  std::vector<uint8_t> clean = RemoveEmulationPrevention(bytes);
  KBUFFER buffer;
  if (clean.empty() || !buffer.Add(clean.data(), (uint32_t)clean.size()))
    return false;
  KBUFFERBITS bits(&buffer);
  uint32_t profile = bits.GetBits(8);
  bits.GetBits(8); // constraint flags
  bits.GetBits(8); // level_idc
  bits.GetUE();    // seq_parameter_set_id
  // 4:2:0 unless the profile says otherwise.
  uint32_t chromaFormat = HasChromaInfo(profile) ? ReadChromaInfo(bits) : 1;
  if (!SkipPictureOrder(bits))
    return false;
  bits.GetUE();    // max_num_ref_frames
  bits.GetBits(1); // gaps_in_frame_num_value_allowed_flag
  uint32_t widthInMbs = bits.GetUE() + 1;
  uint32_t heightInMapUnits = bits.GetUE() + 1;
  uint32_t frameMbsOnly = bits.GetBits(1);
  if (!frameMbsOnly)
    bits.GetBits(1); // mb_adaptive_frame_field_flag
  bits.GetBits(1);   // direct_8x8_inference_flag
  uint32_t crop[4] = {0, 0, 0, 0}; // left, right, top, bottom
  if (bits.GetBits(1))
    for (uint32_t& offset : crop)
      offset = bits.GetUE();
  if (bits.IsExhausted())
    return false;
  int64_t across = 0, down = 0;
  CropUnits(chromaFormat, frameMbsOnly, &across, &down);
  width = (int32_t)((int64_t)widthInMbs * 16 - across * ((int64_t)crop[0] + crop[1]));
  height = (int32_t)((int64_t)heightInMapUnits * (2 - frameMbsOnly) * 16 -
                     down * ((int64_t)crop[2] + crop[3]));
  frameRate = ReadFrameRate(bits);
  return true;
}
