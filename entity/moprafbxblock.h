#ifndef MOPRA_ENTITY_MOPRAFBXBLOCK_H
#define MOPRA_ENTITY_MOPRAFBXBLOCK_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace MOPRA
{
namespace FBX
{
// One line of an FBX text document: keyword, values and an optional body
// in braces. The body stays text until ParseChildren turns it into child
// blocks; it points into the document text, which must outlive the block.
class BLOCK
{
public:
  BLOCK() = default;
  BLOCK(const BLOCK&) = delete;
  BLOCK& operator=(const BLOCK&) = delete;
  virtual ~BLOCK() = default;

  // Appends the blocks of the text to the children. Every scan stops at
  // the end of the text; an unclosed brace takes the rest as body.
  void ParseBlocks(std::string_view text);
  // The children of the body, parsed once.
  void ParseChildren();
  // Frees the parsed children once what they gave is read: the body stays,
  // and a later ParseChildren parses it again.
  void ReleaseChildren();
  // The keyword of the first block ParseBlocks met whose body the text
  // does not close (a file cut short), or "".
  const std::string& GetUnclosed() const { return unclosed; }

  const std::string& GetKeyword() const { return keyword; }
  const std::vector<std::string>& GetValues() const { return values; }
  // Value i, or "" when the line has fewer.
  const std::string& GetValue(size_t i) const;
  std::string_view GetBody() const { return body; }
  bool HasBody() const { return hasBody; }
  const std::vector<std::unique_ptr<BLOCK>>& GetChildren() const { return children; }
  // The first child whose keyword is exactly the text, or null.
  BLOCK* FindChild(std::string_view name);
  // The first top-level block named so (after ParseBlocks), or null.
  BLOCK* FindBlock(std::string_view name) { return FindChild(name); }
  // The last property line named so in the Properties70 children (parsed
  // on the way), or null; its value 0 is the name.
  BLOCK* FindProperty(std::string_view name);

  // Object kind from keyword and value 2; 0 for what the reader ignores.
  int32_t GetKind();
  int64_t GetId() const { return id; }
  void SetId(int64_t value) { id = value; }
  void SetLine(const std::string& key, std::vector<std::string> fields);

  //--- arrays: value 0 "*N", body "a: e0,e1,..."
  // The room the elements take: N when positive, capped by the body's
  // length and the FBX array limit; the body's room for any other N; 0
  // when value 0 is no count.
  size_t GetArrayCount() const;
  // Every element present, whatever N says. Each element is the text between
  // commas; a non-number or non-finite value reads as 0.
  std::vector<double> ReadDoubles() const;
  std::vector<int32_t> ReadIntegers() const;
  std::vector<int64_t> ReadInt64s() const;

  // One property value (P line value 4 + i) as a number; 0 when absent.
  double GetNumber(size_t i) const;
  static double ParseDouble(std::string_view text);
  static int64_t ParseInt64(std::string_view text);

private:
  template <typename T, typename PARSE>
  std::vector<T> ReadArray(PARSE parse) const;

  std::string keyword;
  std::vector<std::string> values;
  std::string_view body;
  bool hasBody = false;
  bool parsed = false;
  std::vector<std::unique_ptr<BLOCK>> children;
  std::string unclosed;
  int32_t kind = -1;
  int64_t id = 0;
};
} // namespace FBX
} // namespace MOPRA

#endif
