#include "images/grpimagejpegscan.h"

#include <algorithm> // std::max

#include "images/grpimagecursor.h"

// Every segment must fit, every scan must use Huffman and quantisation tables
// defined before it, and the end-of-image marker must follow the scans. Then
// every block of every component must be set by a scan that reaches its end
// (stb_image stops a scan at a missing restart marker), and the data must
// hold at least one bit per block.
namespace
{
typedef GRPIMAGECURSOR CURSOR;

uint32_t BE16(const uint8_t* p)
{
  return (uint32_t)p[0] << 8 | p[1];
}

struct JPEGTABLES
{
  unsigned dc = 0;     // bit i: DC Huffman table i defined
  unsigned ac = 0;     // bit i: AC Huffman table i defined
  unsigned quant = 0;  // bit i: quantisation table i defined
  bool progressive = false;
  int components = 0;
  uint8_t ids[4] = {};
  uint8_t quantOf[4] = {};
  uint8_t sampling[4] = {}; // horizontal << 4 | vertical
  int width = 0;
  int height = 0;
  int restartInterval = 0;
};

const char* ReadDHT(const uint8_t* p, size_t length, JPEGTABLES& t)
{
  CURSOR c(p, length);
  while (!c.AtEnd())
  {
    int info = c.Byte();
    if (!c.Has(16))
      return "truncated Huffman table";
    unsigned count = 0;
    for (int i = 0; i < 16; i++)
      count += c.Here()[i];
    c.Skip(16);
    if ((info >> 4) > 1 || (info & 15) > 3 || count > 256 || !c.Skip(count))
      return "bad Huffman table";
    ((info >> 4) ? t.ac : t.dc) |= 1u << (info & 15);
  }
  return nullptr;
}

const char* ReadDQT(const uint8_t* p, size_t length, JPEGTABLES& t)
{
  CURSOR c(p, length);
  while (!c.AtEnd())
  {
    int info = c.Byte();
    if ((info >> 4) > 1 || (info & 15) > 3 || !c.Skip((info >> 4) ? 128 : 64))
      return "bad quantisation table";
    t.quant |= 1u << (info & 15);
  }
  return nullptr;
}

const char* ReadSOF(const uint8_t* p, size_t length, JPEGTABLES& t)
{
  if (length < 6)
    return "truncated frame header";
  int n = p[5];
  if ((n != 1 && n != 3 && n != 4) || length < 6 + (size_t)n * 3)
    return "bad frame header";
  t.components = n;
  t.height = (int)BE16(p + 1);
  t.width = (int)BE16(p + 3);
  for (int i = 0; i < n; i++)
  {
    t.ids[i] = p[6 + i * 3];
    t.sampling[i] = p[7 + i * 3];
    t.quantOf[i] = p[8 + i * 3] & 15;
    int h = t.sampling[i] >> 4, v = t.sampling[i] & 15;
    if (h < 1 || h > 4 || v < 1 || v > 4)
      return "bad sampling factor";
  }
  return nullptr;
}

// What one scan covers; filled by ReadSOS and while its data is walked.
struct JPEGSCAN
{
  int count = 0;          // components in the scan
  int component[4] = {};  // their indexes in the frame
  bool firstDC = false;   // the scan that first sets the DC coefficients
  int restartInterval = 0;
  uint64_t restarts = 0;  // restart markers in the data
  uint64_t bytes = 0;     // entropy-coded bytes
};

const char* ReadSOS(const uint8_t* p, size_t length, const JPEGTABLES& t, JPEGSCAN& scan)
{
  if (!t.components)
    return "scan before the frame header";
  if (length < 1)
    return "truncated scan header";
  int n = p[0];
  if (n < 1 || n > 4 || length < 4 + (size_t)n * 2)
    return "bad scan header";
  int ss = p[1 + n * 2], ah = p[3 + n * 2] >> 4;
  for (int i = 0; i < n; i++)
  {
    int k = 0;
    while (k < t.components && t.ids[k] != p[1 + i * 2])
      k++;
    if (k == t.components)
      return "scan of an unknown component";
    scan.component[i] = k;
    if (!(t.quant & (1u << t.quantOf[k])))
      return "undefined quantisation table";
    int table = p[2 + i * 2];
    if ((table >> 4) > 3 || (table & 15) > 3)
      return "bad Huffman table number";
    bool needDC = t.progressive ? (ss == 0 && ah == 0) : true;
    bool needAC = t.progressive ? (ss > 0) : true;
    if ((needDC && !(t.dc & (1u << (table >> 4)))) || (needAC && !(t.ac & (1u << (table & 15)))))
      return "undefined Huffman table";
  }
  scan.count = n;
  scan.firstDC = t.progressive ? (ss == 0 && ah == 0) : true;
  scan.restartInterval = t.restartInterval;
  return nullptr;
}


uint64_t CeilDiv(uint64_t a, uint64_t b)
{
  return (a + b - 1) / b;
}

int MaxSampling(const JPEGTABLES& t, int shift)
{
  int most = 1;
  for (int i = 0; i < t.components; i++)
    most = std::max(most, (t.sampling[i] >> shift) & 15);
  return most;
}

// Blocks of component k as stb_image sizes its plane.
uint64_t ComponentBlocks(const JPEGTABLES& t, int k)
{
  uint64_t w = CeilDiv((uint64_t)t.width * (t.sampling[k] >> 4), MaxSampling(t, 4));
  uint64_t h = CeilDiv((uint64_t)t.height * (t.sampling[k] & 15), MaxSampling(t, 0));
  return CeilDiv(w, 8) * CeilDiv(h, 8);
}

// Units of a scan that a restart interval counts: blocks of its one
// component, else whole MCUs.
uint64_t ScanUnits(const JPEGTABLES& t, const JPEGSCAN& scan)
{
  if (scan.count == 1)
    return ComponentBlocks(t, scan.component[0]);
  return CeilDiv(t.width, 8 * MaxSampling(t, 4)) * CeilDiv(t.height, 8 * MaxSampling(t, 0));
}

// At the end of a scan's data: covered gains the components whose blocks it
// sets.
const char* EndScan(const JPEGTABLES& t, const JPEGSCAN& scan, unsigned& covered)
{
  if (scan.restartInterval > 0 &&
      scan.restarts + 1 < CeilDiv(ScanUnits(t, scan), (uint64_t)scan.restartInterval))
    return "restart marker missing";
  for (int i = 0; scan.firstDC && i < scan.count; i++)
    covered |= 1u << scan.component[i];
  return nullptr;
}

// After the last scan: every component set, one bit per block at least.
const char* CheckCoverage(const JPEGTABLES& t, unsigned covered, uint64_t entropyBytes)
{
  uint64_t blocks = 0;
  for (int k = 0; k < t.components; k++)
  {
    if (!(covered & (1u << k)))
      return "component without image data";
    blocks += ComponentBlocks(t, k);
  }
  if (blocks > entropyBytes * 8 + 64)
    return "image data too short for the picture size";
  return nullptr;
}

bool IsRestart(int marker)
{
  return marker >= 0xD0 && marker <= 0xD7;
}
} // namespace

size_t GRPIMAGEJPEGSCAN::FindStart(const uint8_t* data, size_t size)
{
  if (size < 2 || data[0] != 0xFF)
    return 0;
  size_t p = 1;
  while (p < size && data[p] == 0xFF)
    p++;
  return p < size && data[p] == 0xD8 ? p + 1 : 0;
}

const char* GRPIMAGEJPEGSCAN::Check(const uint8_t* data, size_t size)
{
  size_t start = FindStart(data, size);
  if (!start)
    return "no start of image";
  CURSOR c(data, size, start);
  JPEGTABLES tables;
  JPEGSCAN scan;
  bool scanned = false, inScan = false;
  unsigned covered = 0;
  uint64_t entropyBytes = 0;
  while (c.Has(2))
  {
    if (c.Here()[0] != 0xFF)
    {
      if (!scanned)
        return "bad marker";
      c.Skip(1); // entropy-coded data
      scan.bytes++;
      entropyBytes++;
      continue;
    }
    int marker = c.Here()[1];
    if (marker == 0xFF)
    {
      c.Skip(1); // fill byte
      continue;
    }
    c.Skip(2);
    // Stuffed zeros and restart markers carry no length.
    if (marker == 0x00 || marker == 0x01)
      continue;
    if (IsRestart(marker))
    {
      scan.restarts++;
      continue;
    }
    if (inScan)
    {
      inScan = false;
      if (const char* error = EndScan(tables, scan, covered))
        return error;
    }
    if (marker == 0xD9)
      return scanned ? CheckCoverage(tables, covered, entropyBytes) : "no image data";
    if (!c.Has(2))
      break;
    size_t length = BE16(c.Here());
    if (length < 2 || !c.Has(length))
      return "truncated segment";
    const uint8_t* body = c.Here() + 2;
    size_t bodyLength = length - 2;
    const char* error = nullptr;
    if (marker == 0xC4)
      error = ReadDHT(body, bodyLength, tables);
    else if (marker == 0xDB)
      error = ReadDQT(body, bodyLength, tables);
    else if (marker == 0xDD)
      tables.restartInterval = bodyLength == 2 ? (int)BE16(body) : 0;
    else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
    {
      tables.progressive = marker == 0xC2;
      error = ReadSOF(body, bodyLength, tables);
    }
    else if (marker == 0xDA)
    {
      scan = JPEGSCAN();
      error = ReadSOS(body, bodyLength, tables, scan);
      scanned = inScan = true;
    }
    if (error)
      return error;
    c.Skip(length);
  }
  return scanned ? "truncated image data" : "no image data";
}
