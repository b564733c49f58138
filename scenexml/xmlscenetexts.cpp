// Fonts of "config", the "strings" and "texts" sections, and their build:
// text elements on named nodes and the language strings on the root node.
#include "scenexml/xmlscene.h"

#include <string>

#include "geometry/grpfont.h"
#include "geometry/grpfontmanager.h"
#include "geometry/grpobjectbuilder.h"
#include "geometry/grptextcontainer.h"
#include "graphics/grpelement.h"
#include "graphics/grplistnames.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpuserdatacontainer.h"
#include "import/grpimporter.h"

namespace
{
// A text box value holds at most this many bytes of UTF-8.
const size_t TEXT_VALUE_BYTES = 100;

// Each value is a bit of its own, so words can be combined: centered with margins is 4 + 256 =
// 260. ReadTexts computes the table's length, so a row can be added here alone.
const XMLSCENE::KEYWORD DISTRIBUTION[] = {{u"divideevenly", 1}, {u"objectsatend", 2}, {u"centered", 4},
                                          {u"startoffset", 8},  {u"endoffset", 16},   {u"specifyspacing", 32},
                                          {u"follow", 64},      {u"fixed", 128},      {u"margins", 256}};

// Length of the UTF-8 sequence a lead byte starts (1 for a stray byte).
size_t SequenceLength(uint8_t lead)
{
  // Bytes from 0xF8 up fail this test and get 1 from the next one. Continuation bytes, 0x80 to
  // 0xBF, fall through to the last return.
  if (lead >= 0xF0 && lead < 0xF8)
    return 4;
  if (lead >= 0xE0)
    return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0)
    return 2;
  return 1;
}

// The low byte of each unit, decoded as UTF-8; at most limit bytes, cut
// before a character that would cross it (kept: the bytes taken).
GRPSTRING DecodeValue(const GRPSTRING& text, size_t limit, size_t& kept)
{
  // The text carries one UTF-8 byte in each 16-bit unit, so the units are narrowed first and
  // decoded together. The units 0xC3 0xA9 become the single character U+00E9.
  std::string bytes;
  for (uint32_t i = 0; i < text.GetSize(); i++)
    bytes += (char)(uint8_t)text.Get()[i];
  size_t end = 0;
  while (end < bytes.size())
  {
    // With a limit of 100 and 99 plain letters before a two-byte character, next is 101, so the
    // cut falls at 99 and no half character is left.
    size_t next = end + SequenceLength((uint8_t)bytes[end]);
    if (next > limit)
      break;
    end = next;
  }
  // A sequence broken off at the end can carry end past the data: "a" followed by a lone 0xE2
  // gives 4 for 2 bytes. Without the smaller of the two, resize would pad the text with zero
  // bytes.
  bytes.resize(end < bytes.size() ? end : bytes.size());
  kept = bytes.size();
  GRPSTRING value;
  value.ConvertFromUTF8(bytes);
  return value;
}

// Null when there is no object builder; LoadFonts treats that as a failed font.
GRPFONTMANAGER* FontManager()
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  return builder ? builder->GetFontManagerCreate() : nullptr;
}

const char16_t* Units(const GRPSTRING& text)
{
  return text.Get() ? text.Get() : u"";
}

// A cell value; with relativeCells, one marked relative is scaled by the
// space advance of the text's font.
float CellValue(GRPTEXTCONTAINER* text, float value, bool relative, bool relativeCells)
{
  // A text without a font keeps the plain value, as there is no advance to scale by. Otherwise 0.2
  // with a space advance of 5 becomes 1.
  if (!relativeCells || !relative || !text->GetFont())
    return value;
  return value * text->GetFont()->GetSpaceAdvance();
}

// The names a text box is looked up by: the target's nodes and text
// elements, the newest of each name.
struct TEXTNAMES
{
  // Built once for each BuildTexts run and shared by its boxes. Nodes are listed by their own
  // name, text elements by the name of their node, so one box name can be looked up in both.
  explicit TEXTNAMES(GRPOBJECT* target)
    : nodes(target->GetNodes(), GRPLISTNAMES<GRPNODE>::OwnName)
    , texts(target->GetTextElements(), GRPOBJECT::ElementNodeName)
  {
  }
  GRPLISTNAMES<GRPNODE> nodes;
  GRPLISTNAMES<GRPELEMENT> texts;
};

// The node's user data, its text element, program and glyph layout.
void BuildTextBox(TEXTNAMES& names, GRPOBJECT* target, XMLSCENE::TEXTBOX& box, bool relativeCells)
{
  GRPNODE* node = names.nodes.Find(Units(box.name));
  // A box whose node is missing, or already has a text element, is left alone and stays unmarked.
  if (!node || names.texts.Find(box.name))
    return;
  // Written before CreateTextElement, so the node already carries its font, alignment and value
  // when the element is made.
  GRPUSERDATACONTAINER* data = node->GetUserData();
  data->Set(u"Font", Units(box.font));
  data->Set(u"UserMask", Units(box.mask));
  data->Set(u"Align", Units(box.align));
  data->Set(u"UserValue", Units(box.value));
  data->Set(u"Material", Units(box.material));
  data->Set(u"Color", Units(box.colour));
  // Counts as used once the node has its data, even if no element comes of it.
  box.used = true;
  GRPELEMENT* element = target->CreateTextElement(node);
  if (!element)
    return;
  // A shader named in the file wins. Without one, or when the form does not read shaders, the
  // element selects its own program.
  if (!box.shader.IsEmpty())
    element->SetProgram(GRPSHADERLIBRARY::GetProgram(Units(box.shader)));
  else
    element->SetProgram(element->SelectProgram());
  // The layout belongs to text containers only; any other kind of element keeps its program and
  // ends here.
  GRPTEXTCONTAINER* text = dynamic_cast<GRPTEXTCONTAINER*>(element);
  if (!text)
    return;
  GRPARRAYALIGNTOOL* layout = text->GetAlignTool();
  layout->spacing = GRPPOINT(CellValue(text, box.spacing, box.spacingRelative, relativeCells), 0.0f, 0.0f);
  layout->step = GRPPOINT(CellValue(text, box.width, box.widthRelative, relativeCells), 0.0f, 0.0f);
  layout->flags = (uint32_t)box.distribution;
}
} // namespace

//---------------------------------------------------------------- fonts

bool XMLSCENE::ReadFont(XML::ELEMENT* item)
{
  // Only name and file are required. The caller gets false with the reason in fault, and no font
  // is added.
  if (!Has(item, u"name") || !Has(item, u"file"))
  {
    fault = "a font without name or file";
    return false;
  }
  std::unique_ptr<FONT> font(new FONT());
  font->name = Text(item, u"name");
  font->file = Text(item, u"file");
  GRPFONTATTRIBUTES& attributes = font->attributes;
  attributes.quality = Int(item, u"quality", 3);
  attributes.front = Bool(item, u"front", true) ? 1 : 0;
  attributes.back = Bool(item, u"back", false) ? 1 : 0;
  attributes.extrude = Float(item, u"extrude", 0.0f);
  attributes.reversenormals = Bool(item, u"reversenormals", false) ? 1 : 0;
  attributes.unifynormals = Bool(item, u"unifynormals", false) ? 1 : 0;
  fonts.push_back(std::move(font));
  return true;
}

bool XMLSCENE::LoadFonts()
{
  // The manager is asked for only when there are fonts, so a scene without any succeeds even with
  // no manager. With fonts and no manager, the first one fails.
  GRPFONTMANAGER* manager = fonts.empty() ? nullptr : FontManager();
  for (const std::unique_ptr<FONT>& font : fonts)
  {
    // The first failure ends the loop; fonts loaded before it are not taken back.
    if (!manager || !manager->LoadFont(Units(font->file), Units(font->name), &font->attributes))
    {
      fault = "a font that does not load";
      return false;
    }
  }
  return true;
}

//---------------------------------------------------------------- strings

void XMLSCENE::ApplyStrings()
{
  // Any missing link, target, root node or user data, means there is nowhere to put the strings.
  // The languages then stay unmarked.
  GRPNODE* root = target ? target->GetRootNode() : nullptr;
  GRPUSERDATACONTAINER* data = root ? root->GetUserData() : nullptr;
  if (!data)
    return;
  for (const std::unique_ptr<LANGUAGE>& language : languages)
  {
    language->used = true;
    // The strings of all languages go into the same container, under their own keys.
    for (const auto& entry : language->strings)
      data->Add(Units(entry.first), Units(entry.second));
  }
}

//---------------------------------------------------------------- text boxes

bool XMLSCENE::ReadTexts(XML::ELEMENT* section)
{
  for (XML::ELEMENT* item : Children(section, u"text"))
  {
    std::unique_ptr<TEXTBOX> box(new TEXTBOX());
    box->name = Text(item, u"name");
    // Decoded as UTF-8, cut at 100 bytes, said once.
    const GRPSTRING given = Text(item, u"value");
    size_t kept = 0;
    box->value = DecodeValue(given, TEXT_VALUE_BYTES, kept);
    // One unit is one byte here, so the size of the raw text is its byte count. The note gives
    // kept rather than the limit, as the cut can fall a few bytes short of 100.
    if (given.GetSize() > TEXT_VALUE_BYTES)
      Note(GRPSTRING(u"text \"") << box->name << "\": its \"value\" of " << (unsigned)given.GetSize()
                                  << " bytes is longer than " << (unsigned)TEXT_VALUE_BYTES << ": its first "
                                  << (unsigned)kept << " bytes are used");
    box->font = Text(item, u"font");
    box->align = Text(item, u"align");
    box->mask = Text(item, u"mask");
    // Left empty when the form has no text shaders, which makes BuildTextBox let the element
    // choose.
    if (form.textShader)
      box->shader = Text(item, u"shader");
    box->material = Text(item, u"material");
    // The last argument receives whether the value was given as relative; CellValue needs that
    // later, when the font is known.
    box->width = Percent(item, u"cellwidth", 0.2f, &box->widthRelative);
    box->height = Percent(item, u"cellheight", 0.0f, &box->heightRelative);
    box->spacing = Percent(item, u"cellspacing", 0.1f, &box->spacingRelative);
    box->padding = Percent(item, u"cellpadding", 0.0f, &box->paddingRelative);
    // Without the attribute the box keeps the distribution it was constructed with.
    if (Has(item, u"distribution"))
      box->distribution = KeywordFlags(Text(item, u"distribution"), DISTRIBUTION,
                                       sizeof(DISTRIBUTION) / sizeof(DISTRIBUTION[0]), 0);
    textBoxes.push_back(std::move(box));
  }
  return true;
}

// Always false unless the form asks for cancel checks and there is a reader. BuildSounds uses it
// too.
bool XMLSCENE::IsCancelled() const
{
  return form.cancelChecks && reader && reader->IsCancelled();
}

bool XMLSCENE::BuildTexts()
{
  // No target means nothing to build, which is a success; false is kept for a cancelled load.
  if (!target)
    return true;
  TEXTNAMES names(target);
  for (const std::unique_ptr<TEXTBOX>& box : textBoxes)
  {
    if (IsCancelled())
      return false;
    BuildTextBox(names, target, *box, form.relativeCells);
  }
  // Asked once more, so that a cancel arriving during the last box is still reported. Boxes
  // already built stay.
  return !IsCancelled();
}
