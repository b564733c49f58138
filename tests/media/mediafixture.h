#ifndef MOPRA_TESTS_MEDIA_MEDIAFIXTURE_H
#define MOPRA_TESTS_MEDIA_MEDIAFIXTURE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Media made by Debian's ffmpeg and sox for the tests, and what the same
// tools say about them.
namespace MEDIAFIXTURE
{
// Runs a shell command; its standard output, and whether it exited with 0.
inline bool Run(const std::string& command, std::string* output = nullptr)
{
  FILE* pipe = popen(("{ " + command + "; } 2>/dev/null").c_str(), "r");
  if (!pipe)
    return false;
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
    text.append(chunk, n);
  int status = pclose(pipe);
  if (output)
    *output = text;
  return status == 0;
}

// A sine tone of the frequency made with ffmpeg's lavfi source into path.
// codec arguments pick the format, e.g. "-c:a libmp3lame".
inline bool MakeTone(const std::string& path, int frequency, double seconds, int rate, int channels,
                     const std::string& codec)
{
  std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i \"sine=frequency=" + std::to_string(frequency) +
                        ":sample_rate=" + std::to_string(rate) + ":duration=" + std::to_string(seconds) +
                        "\" -ac " + std::to_string(channels) + " " + codec + " \"" + path + "\"";
  return Run(command);
}

// One stream entry of ffprobe (e.g. "sample_rate", "channels").
inline std::string Probe(const std::string& path, const std::string& entry)
{
  std::string text;
  Run("ffprobe -v error -select_streams a:0 -show_entries stream=" + entry +
        " -of default=noprint_wrappers=1:nokey=1 \"" + path + "\"",
      &text);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

// The file decoded by ffmpeg to signed 16-bit little-endian samples.
inline std::vector<int16_t> DecodeWithFfmpeg(const std::string& path)
{
  std::string bytes;
  Run("ffmpeg -nostdin -v error -i \"" + path + "\" -f s16le -", &bytes);
  std::vector<int16_t> samples(bytes.size() / 2);
  std::copy(bytes.data(), bytes.data() + samples.size() * 2, (char*)samples.data());
  return samples;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
  std::ofstream file(path, std::ios::binary);
  file.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}
} // namespace MEDIAFIXTURE

#endif
