// Sections: code tables; bit reader; one-dimensional rows; two-dimensional
// (T.6) rows; entry.
#include "images/tiffccitt.h"

#include <cstdlib>
#include <vector>

#include "images/grpimagememory.h"
#include "images/tiffdecompress.h" // TIFFZeroBuffer

// ---- code tables ----

namespace
{
// Each string is a code, first bit read first, and its index is the run length: "000111" is one
// white pixel. These codes, 0 to 63, end a run.
const char* const WHITE_TERMINATING[64] = {
    "00110101", "000111", "0111", "1000", "1011", "1100", "1110", "1111", "10011", "10100",
    "00111", "01000", "001000", "000011", "110100", "110101", "101010", "101011", "0100111",
    "0001100", "0001000", "0010111", "0000011", "0000100", "0101000", "0101011", "0010011",
    "0100100", "0011000", "00000010", "00000011", "00011010", "00011011", "00010010",
    "00010011", "00010100", "00010101", "00010110", "00010111", "00101000", "00101001",
    "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101",
    "01011000", "01011001", "01011010", "01011011", "01001010", "01001011", "00110010",
    "00110011", "00110100"};
// Index i stands for 64 * (i + 1) pixels, 64 to 1728; more codes must follow, up to a terminating
// one.
const char* const WHITE_MAKEUP[27] = {
    "11011", "10010", "010111", "0110111", "00110110", "00110111", "01100100", "01100101",
    "01101000", "01100111", "011001100", "011001101", "011010010", "011010011", "011010100",
    "011010101", "011010110", "011010111", "011011000", "011011001", "011011010", "011011011",
    "010011000", "010011001", "010011010", "011000", "010011011"};
const char* const BLACK_TERMINATING[64] = {
    "0000110111", "010", "11", "10", "011", "0011", "0010", "00011", "000101", "000100",
    "0000100", "0000101", "0000111", "00000100", "00000111", "000011000", "0000010111",
    "0000011000", "0000001000", "00001100111", "00001101000", "00001101100", "00000110111",
    "00000101000", "00000010111", "00000011000", "000011001010", "000011001011",
    "000011001100", "000011001101", "000001101000", "000001101001", "000001101010",
    "000001101011", "000011010010", "000011010011", "000011010100", "000011010101",
    "000011010110", "000011010111", "000001101100", "000001101101", "000011011010",
    "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100",
    "000000110111", "000000111000", "000000100111", "000000101000", "000001011000",
    "000001011001", "000000101011", "000000101100", "000001011010", "000001100110",
    "000001100111"};
const char* const BLACK_MAKEUP[27] = {
    "0000001111", "000011001000", "000011001001", "000001011011", "000000110011",
    "000000110100", "000000110101", "0000001101100", "0000001101101", "0000001001010",
    "0000001001011", "0000001001100", "0000001001101", "0000001110010", "0000001110011",
    "0000001110100", "0000001110101", "0000001110110", "0000001110111", "0000001010010",
    "0000001010011", "0000001010100", "0000001010101", "0000001011010", "0000001011011",
    "0000001100100", "0000001100101"};
// Used for both colours: index i stands for 1792 + 64 * i pixels, up to 2560.
const char* const EXTENDED_MAKEUP[13] = {
    "00000001000", "00000001100", "00000001101", "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111"};

// T.6 modes: pass, horizontal, V0, VR1..3, VL1..3.
enum MODE : int
{
  MODE_PASS = 100,
  MODE_HORIZONTAL = 101,
  // VL3 is 110, V0 is 113 and VR3 is 116.
  MODE_VERTICAL = 110 // + 3 + offset (VL3 .. VR3)
};

// A tree that branches on each code bit; leaves hold the value.
class CODETREE
{
public:
  // Walks from the root and makes the nodes that are missing. No code may be the start of another,
  // because reading stops at the first node that has a value.
  void Add(const char* code, int value)
  {
    int node = 0;
    for (const char* c = code; *c; c++)
    {
      int bit = *c - '0';
      if (nodes[node].next[bit] < 0)
      {
        // The new node's index is the size before push_back. Nodes are linked by index, so they
        // stay linked when the vector moves its storage.
        nodes[node].next[bit] = (int)nodes.size();
        nodes.push_back(NODE());
      }
      node = nodes[node].next[bit];
    }
    nodes[node].value = value;
  }
  int Root() const { return 0; }
  int Next(int node, int bit) const { return nodes[node].next[bit]; }
  int Value(int node) const { return nodes[node].value; }

private:
  struct NODE
  {
    // -1 means no branch here, and no value below; 0 is a real value, the empty run.
    int next[2] = {-1, -1};
    int value = -1;
  };
  std::vector<NODE> nodes = std::vector<NODE>(1);
};

CODETREE RunTree(const char* const* terminating, const char* const* makeup)
{
  CODETREE tree;
  for (int i = 0; i < 64; i++)
    tree.Add(terminating[i], i);
  for (int i = 0; i < 27; i++)
    tree.Add(makeup[i], 64 * (i + 1));
  for (int i = 0; i < 13; i++)
    tree.Add(EXTENDED_MAKEUP[i], 1792 + 64 * i);
  return tree;
}

CODETREE ModeTree()
{
  CODETREE tree;
  tree.Add("0001", MODE_PASS);
  tree.Add("001", MODE_HORIZONTAL);
  const char* vertical[7] = {"0000010", "000010", "010", "1", "011", "000011", "0000011"};
  // The table runs from VL3 to VR3, so d + 3 is its index: "1" is d = 0, and "011" is d = 1,
  // stored as 114.
  for (int d = -3; d <= 3; d++)
    tree.Add(vertical[d + 3], MODE_VERTICAL + 3 + d);
  return tree;
}

// ---- bit reader ----

struct FAXBITS
{
  const uint8_t* data;
  size_t count;
  bool msbFirst;
  // Counted in bits from the start of data.
  uint64_t position = 0;

  // -1 past the data.
  int Bit()
  {
    if (position >= (uint64_t)count * 8)
      return -1;
    int byte = data[position >> 3];
    // Position 10 is in byte 1, at shift 5 when the high bit comes first and at shift 2 otherwise.
    int shift = msbFirst ? 7 - (int)(position & 7) : (int)(position & 7);
    position++;
    return (byte >> shift) & 1;
  }
  // A value of the tree, or -1 for a code not in it or the data's end.
  int Code(const CODETREE& tree)
  {
    int node = tree.Root();
    while (tree.Value(node) < 0)
    {
      int bit = Bit();
      if (bit < 0 || (node = tree.Next(node, bit)) < 0)
        return -1;
    }
    return tree.Value(node);
  }
  // One run of make-up codes and a terminating code; -1 when broken.
  int Run(const CODETREE& tree)
  {
    // White "010111" then "10011" gives 192 + 8 = 200. A run of exactly 64 still needs the
    // terminating code for 0.
    int total = 0;
    for (;;)
    {
      int run = Code(tree);
      // The limit keeps a long chain of make-up codes from overflowing total.
      if (run < 0 || total > (1 << 24))
        return -1;
      total += run;
      if (run < 64)
        return total;
    }
  }
  // Skips an end-of-line code (eleven or more zero bits, then a one) here.
  void SkipEndOfLine()
  {
    // Fill bits before the code just count as more zeros. With fewer than eleven zeros, or at the
    // data's end, the position goes back, so that bits of a run code are not lost.
    uint64_t start = position;
    int zeros = 0;
    int bit;
    while ((bit = Bit()) == 0)
      zeros++;
    if (bit != 1 || zeros < 11)
      position = start;
  }
  // Position 13 becomes 16; 16 stays 16.
  void AlignToByte() { position = (position + 7) & ~uint64_t(7); }
};

const CODETREE& WhiteTree()
{
  // Built on the first call and shared by later ones.
  static const CODETREE tree = RunTree(WHITE_TERMINATING, WHITE_MAKEUP);
  return tree;
}

const CODETREE& BlackTree()
{
  static const CODETREE tree = RunTree(BLACK_TERMINATING, BLACK_MAKEUP);
  return tree;
}

const CODETREE& Modes()
{
  static const CODETREE tree = ModeTree();
  return tree;
}

// Sets pixels from..to-1 of a row black (bit 1).
void Blacken(uint8_t* row, int from, int to)
{
  // Bits are only set, never cleared, so the row must start out zeroed. The leftmost pixel is the
  // high bit: x = 10 sets 0x20 in byte 1. Nothing is set when from is not below to.
  for (int x = from; x < to; x++)
    row[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
}

// ---- one-dimensional rows ----

bool DecodeRow1D(FAXBITS& bits, uint8_t* row, int width)
{
  // Runs alternate from white, so a row that begins black starts with a white run of 0. The runs
  // must add up to width exactly; one that passes it breaks the row.
  int x = 0;
  bool black = false;
  while (x < width)
  {
    int run = bits.Run(black ? BlackTree() : WhiteTree());
    if (run < 0 || run > width - x)
      return false;
    if (black)
      Blacken(row, x, x + run);
    x += run;
    black = !black;
  }
  return true;
}

// ---- two-dimensional (T.6) rows ----

// Changing elements of a row, followed by three entries of width.
using CHANGES = std::vector<int>;

// False ends the decoding (the rows so far are kept).
bool DecodeRow2D(FAXBITS& bits, uint8_t* row, int width, const CHANGES& reference,
                 CHANGES& current)
{
  // a0 is the column reached and colour the colour from there on, 1 for black. Each mode code
  // moves a0 until it reaches width; current collects the changes as the reference for the next
  // row.
  current.clear();
  // Before the first pixel, so that a change at column 0 of the reference still counts as past a0.
  int a0 = -1;
  int colour = 0;
  size_t i = 0;
  while (a0 < width)
  {
    // b1: the first change of the reference line past a0 from a0's colour.
    while (i > 0 && reference[i - 1] > a0)
      i--;
    // Changes alternate, even indexes turning to black and odd ones to white, so the index's
    // parity must equal colour. The step back above is needed because a left offset can put a0
    // before changes already passed.
    while (reference[i] <= a0 || (int)(i & 1) != colour)
      i++;
    int b1 = reference[i];
    int b2 = reference[i + 1];
    int start = a0 < 0 ? 0 : a0;
    int mode = bits.Code(Modes());
    if (mode == MODE_PASS)
    {
      // The colour goes on below b2 and no change is recorded, so the run may continue in the next
      // code.
      if (colour)
        Blacken(row, start, b2);
      a0 = b2;
    }
    else if (mode == MODE_HORIZONTAL)
    {
      int first = bits.Run(colour ? BlackTree() : WhiteTree());
      int second = bits.Run(colour ? WhiteTree() : BlackTree());
      if (first < 0 || second < 0 || first > width - start || second > width - start - first)
        return false;
      int a1 = start + first;
      int a2 = a1 + second;
      // Only the black one of the two runs is painted. From white at 10 with runs 5 and 3, a1 is
      // 15, a2 is 18 and pixels 15 to 17 turn black. The colour after both runs is the one before
      // them.
      Blacken(row, colour ? start : a1, colour ? a1 : a2);
      current.push_back(a1);
      current.push_back(a2);
      a0 = a2;
    }
    else if (mode >= MODE_VERTICAL && mode <= MODE_VERTICAL + 6)
    {
      // With b1 = 20, "011" is mode 114 and gives a1 = 21. A left offset may not go back before
      // start.
      int a1 = b1 + (mode - MODE_VERTICAL - 3);
      if (a1 < start || a1 > width)
        return false;
      if (colour)
        Blacken(row, start, a1);
      current.push_back(a1);
      a0 = a1;
      colour ^= 1;
    }
    else
      return false;
  }
  // The search for b1 may have to skip the first width for its parity, and b2 is the entry after
  // b1; three entries keep both inside the vector.
  current.insert(current.end(), 3, width);
  return true;
}

void DecodeT6(FAXBITS& bits, uint8_t* output, size_t rowBytes, int width, int rows)
{
  // The row above the first counts as all white. With b1 at width, the single bit "1" then makes a
  // whole white row.
  CHANGES reference{width, width, width};
  CHANGES current;
  for (int y = 0; y < rows; y++)
  {
    // An end-of-block code lands here too, as its run of zeros matches no mode.
    if (!DecodeRow2D(bits, output + y * rowBytes, width, reference, current))
    {
      // The broken row and the rows after it stay white.
      for (size_t b = 0; b < rowBytes * (size_t)(rows - y); b++)
        output[y * rowBytes + b] = 0;
      return;
    }
    // DecodeRow2D clears current, so the old reference is reused as its storage.
    reference.swap(current);
  }
}
} // namespace

// ---- entry ----

uint8_t* TIFFDecompressCCITT(const uint8_t* source, size_t count, int compression,
                             size_t* length, int width, int rows, uint32_t t4options,
                             int fillOrder, bool* refused)
{
  *length = 0;
  // Two-dimensional T.4 and uncompressed mode are refused.
  if (width < 1 || rows < 1 || (compression == 3 && (t4options & 3u)))
    return nullptr;
  // Rows are padded to whole bytes: a width of 10 takes 2.
  size_t rowBytes = ((size_t)width + 7) / 8;
  GRPIMAGEMEMORY::BUFFER output(TIFFZeroBuffer(rowBytes * rows, refused));
  if (!output)
    return nullptr;
  // fillOrder affects only how the source is read; the output keeps the leftmost pixel in the high
  // bit.
  FAXBITS bits{source, count, fillOrder != 2};
  if (compression == 4)
    DecodeT6(bits, output.get(), rowBytes, width, rows);
  else
    for (int y = 0; y < rows; y++)
    {
      if (compression == 3)
        bits.SkipEndOfLine();
      // Unlike T.6, one broken row refuses the whole picture, and the buffer is freed.
      if (!DecodeRow1D(bits, output.get() + y * rowBytes, width))
        return nullptr;
      // Modified Huffman rows start on a byte.
      if (compression == 2)
        bits.AlignToByte();
    }
  *length = rowBytes * rows;
  // The caller takes over the buffer; its length covers all rows even when T.6 decoding stopped
  // early.
  return output.release();
}
