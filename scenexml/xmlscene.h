#ifndef MOPRA_SCENEXML_XMLSCENE_H
#define MOPRA_SCENEXML_XMLSCENE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/grpstring.h"
#include "foundation/xml.h"
#include "geometry/grpfontattributes.h"

class GRPELEMENT;
class GRPFILE3D;
class GRPIMPORTER;
class GRPOBJECT;
class GRPPASS;
class SNDANIMATIONLISTENER;
namespace GRPANIMATION
{
class CONTROL;
class STACK;
} // namespace GRPANIMATION
namespace AI
{
class ANIMATION;
class COMMAND;
class CONTROLLER;
class STATE;
} // namespace AI

// The record tables of an XML scene description, the readers of its
// sections and the build steps that turn the records into a scene object.
// Both scene readers (GRPMODELXML, GRPFILE3DXML) own one; their few
// differences of form are the switches of FORM.
//
// Section readers return false only where a section may fail; fault then
// names the reason for the reader's one log line. Records are owned here and
// released by Clear (layer options, counters and schemes stay until the
// scene goes).
class XMLSCENE
{
public:
  // What tells the two readers' forms apart (defaults: GRPMODELXML's).
  struct FORM
  {
    bool gui = true;           // the "gui" section is read
    bool loopNone = true;      // a layer's "loop" knows "none"
    bool overlayFrames = true; // overlays read "start" and "end"
    bool releaseWord = true;   // changeoverlay values know "release"
    bool textShader = true;    // text boxes read "shader"
    bool schemeEntries = true; // a scheme's children are read
    bool commandNames = true;  // a command is named by its id text
    bool factoryVolume = true; // the audio section hands its master volume to the sound factory
    // The file front end's reader (all false for GRPMODELXML):
    bool cancelChecks = false;  // steps stop when the reader is cancelled
    bool mainPass = false;      // a "main" pass record changes the scene's main pass
    bool relativeCells = false; // relative cell sizes scale by the font's space advance
    bool mediaProgress = false; // samples registered under their name, each one progress entry
    bool layerErrorDash = true; // the layer error line starts " -- " (else four blanks)
  };

  //--- records (each owned by its table)
  struct MILESTONE
  {
    GRPSTRING name;
    bool used = false;
    bool active = false;
    float start = 0.0f;
    float end = 0.0f;
    uint32_t id = 0;
    int32_t passes = 0;
    int32_t type = 0;
  };
  struct LAYER
  {
    GRPSTRING name;
    bool used = false;
    GRPSTRING file;
    uint32_t id = 0;
    bool status = false;
    int32_t loadFlags = 8;
    int32_t loopMode = 0; // 0 stop, 1 repeat, 2 ping-pong
    double speed = 1.0;
    int64_t trimStart = 0;
    int64_t trimEnd = 0;
    uint8_t trimFlags = 0; // 1 start given, 2 end given
    std::vector<std::unique_ptr<MILESTONE>> milestones;
  };
  struct MEDIA
  {
    GRPSTRING name; // the id text
    bool used = false;
    uint32_t id = 0;
    GRPSTRING file;
    float volume = 1.0f;
    GRPSTRING playlist;
  };
  struct MUSIC
  {
    GRPSTRING name; // the sample text
    bool used = false;
    uint32_t id = 0;
    GRPSTRING musicName;
    GRPSTRING file;
    float volume = 1.0f;
    bool loop = false;
    bool status = false;
  };
  struct SOUND
  {
    GRPSTRING name; // the sample text
    bool used = false;
    int32_t action = 1; // 1 play, 3 stop, 8 playlist
    uint32_t sampleId = 0;
    GRPSTRING playlist;
    GRPSTRING file;
    float sampleVolume = 1.0f;
    uint32_t layerId = 0;
    GRPSTRING groupId;
    bool frameRelative = false;
    float frame = 1.0f;
    bool endRelative = false;
    float end = 1.0f;
    float volume = 1.0f;
    int32_t passes = 0;
    bool loop = false;
    bool remote = false;
    bool local = true;
  };
  struct OVERLAY
  {
    GRPSTRING name; // the id text
    bool used = false;
    uint32_t id = 0;
    int32_t status = 0;
    int32_t loops = 0;
    std::vector<uint32_t> requires;
    std::vector<uint32_t> attachIds;
    std::vector<uint32_t> attachStatuses;
    int32_t start = 0;
    int32_t end = 0;
  };
  // Mask bits of an element record.
  enum
  {
    ELEMENT_SHADER = 1,
    ELEMENT_PRIORITY = 2,
    ELEMENT_MATERIAL = 4,
    ELEMENT_VISIBILITY = 8
  };
  struct ELEMENT
  {
    GRPSTRING name;
    GRPSTRING shader;
    GRPSTRING material;
    int32_t priority = 0;
    bool visible = false;
    int32_t mask = 0;
  };
  struct FONT
  {
    GRPSTRING name;
    bool used = false;
    GRPSTRING file;
    GRPFONTATTRIBUTES attributes;
  };
  struct LANGUAGE
  {
    GRPSTRING name;
    bool used = false;
    std::vector<std::pair<GRPSTRING, GRPSTRING>> strings; // id -> text
  };
  // Given bits of a light record.
  enum
  {
    LIGHT_MULTIPLIER = 1,
    LIGHT_CONSTANT = 2,
    LIGHT_LINEAR = 4,
    LIGHT_QUADRATIC = 8,
    LIGHT_CUBIC = 16
  };
  struct LIGHT
  {
    GRPSTRING name;
    bool used = false;
    int32_t given = 0;
    float multiplier = 0.0f;
    float constant = 0.0f;
    float linear = 0.0f;
    float quadratic = 0.0f;
    float cubic = 0.0f;
  };
  struct MATERIAL
  {
    struct SLOT
    {
      int32_t type = 0;
      std::vector<std::pair<uint32_t, GRPSTRING>> faces; // face -> file
    };
    GRPSTRING name;
    bool used = false;
    std::vector<std::unique_ptr<SLOT>> slots;
  };
  struct PASS
  {
    GRPSTRING name;
    bool used = false;
    GRPSTRING type;
    int32_t priority = 100;
    int32_t clearMask = 0;
    bool clone = false;
    GRPSTRING camera;
    GRPSTRING light;
    GRPSTRING viewport;
    GRPSTRING material;
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    std::vector<GRPSTRING> accept;
    std::vector<GRPSTRING> reject;
    std::vector<std::pair<GRPSTRING, GRPSTRING>> parameters; // number -> value
  };
  struct TEXTBOX
  {
    GRPSTRING name;
    bool used = false;
    GRPSTRING value;
    GRPSTRING mask;
    GRPSTRING material;
    GRPSTRING font;
    GRPSTRING colour; // the format has no attribute for it
    GRPSTRING align;
    GRPSTRING shader;
    int32_t distribution = 512;
    bool spacingRelative = false;
    float spacing = 0.1f;
    bool paddingRelative = false;
    float padding = 0.0f;
    bool widthRelative = false;
    float width = 0.2f;
    bool heightRelative = false;
    float height = 0.0f;
  };
  struct GUISCORE
  {
    GRPSTRING name;
    uint32_t variable = 0;
    int32_t limitType = 6;
    int32_t modeType = 0;
    int32_t maximum = 0;
    int32_t minimum = 0;
    int32_t current = 0;
    int32_t factor = 0;
    float speed = 1.0f;
    int32_t multiplier = 1;
    std::vector<GRPSTRING> texts;
  };
  struct GUIPROGRESSIVE
  {
    GRPSTRING name;
    uint32_t variable = 0;
    uint32_t layer = 0;
    int32_t type = 0;
    int32_t modeType = 0;
    int32_t factor = 0;
    int32_t limitType = 0;
    int32_t maximum = 0;
    int32_t minimum = 0;
    int32_t current = 0;
    float speed = 0.0f;
    GRPSTRING soundName;
    float volume = 1.0f;
  };
  struct GUITIMER
  {
    GRPSTRING name;
    GRPSTRING variable; // decimal text
    GRPSTRING textBox;
    int32_t type = 0;
    int32_t direction = 0;
    int32_t value = 0;
  };
  struct SCHEME
  {
    struct ENTRY
    {
      GRPSTRING name;
      GRPSTRING shader;
      GRPSTRING material;
    };
    int32_t number = 0;
    GRPSTRING name;
    std::vector<ENTRY> entries;
  };
  // A keyword and its value, for the keyword forms.
  struct KEYWORD
  {
    const char16_t* word;
    int32_t value;
  };

  // reader: the scene reader that owns this (observer of the layer front
  // end, sender of progress). layerSource: the source of the layer error
  // line ("GRPMODELXML::LoadLayers").
  XMLSCENE(GRPIMPORTER* reader, const FORM& form, const char* layerSource);
  ~XMLSCENE();
  XMLSCENE(const XMLSCENE&) = delete;
  XMLSCENE& operator=(const XMLSCENE&) = delete;

  //--- tree walking (text runs are not elements here)
  // The child elements, all or those of one name, in document order.
  static std::vector<XML::ELEMENT*> Children(XML::ELEMENT* element, const char16_t* name = nullptr);
  static XML::ELEMENT* FirstChild(XML::ELEMENT* element, const char16_t* name);
  static bool IsNamed(XML::ELEMENT* element, const char16_t* name);

  //--- value forms (an absent attribute gives the stated default; a number
  // the reader changes, out of its range or not finite, is noted once with
  // what is used instead)
  static bool Has(XML::ELEMENT* element, const char16_t* name);
  static GRPSTRING Text(XML::ELEMENT* element, const char16_t* name);
  int32_t Int(XML::ELEMENT* element, const char16_t* name, int32_t fallback = 0);
  uint32_t UInt(XML::ELEMENT* element, const char16_t* name, uint32_t fallback = 0);
  static bool Bool(XML::ELEMENT* element, const char16_t* name, bool fallback = false);
  double Double(XML::ELEMENT* element, const char16_t* name, double fallback = 0.0);
  float Float(XML::ELEMENT* element, const char16_t* name, float fallback = 0.0f);
  // relative (may be null) tells whether the text held "%".
  float Percent(XML::ELEMENT* element, const char16_t* name, float fallback, bool* relative = nullptr);
  // A frame number, within the scene number limit.
  int64_t FrameNumber(XML::ELEMENT* element, const char16_t* name);
  // The forms on a text; changed (may be null) tells whether the value was
  // out of range or not finite.
  static int32_t IntOf(const GRPSTRING& text, bool* changed = nullptr);
  static uint32_t UIntOf(const GRPSTRING& text, bool* changed = nullptr);
  static bool BoolOf(const GRPSTRING& text);
  static double DoubleOf(const GRPSTRING& text, bool* changed = nullptr);
  static float PercentOf(const GRPSTRING& text, bool* relative = nullptr, bool* changed = nullptr);
  // Notes a number of the element's attribute that the reader changed:
  // what was given and what is used instead.
  void NoteChanged(XML::ELEMENT* element, const char16_t* name, const GRPSTRING& given, double used);
  // The attribute's value by the form of, noted when of changed it; the
  // fallback when it is absent.
  template <typename T, typename OF>
  T Noted(XML::ELEMENT* element, const char16_t* name, T fallback, OF of);
  // Exact keyword: its value, or fallback.
  static int32_t Keyword(const GRPSTRING& text, const KEYWORD* table, size_t count, int32_t fallback);
  // Keyword list: start with every keyword found in the text (from offset
  // on) ORed in.
  static int32_t KeywordFlags(const GRPSTRING& text, const KEYWORD* table, size_t count, int32_t start,
                              uint32_t offset = 0);
  // The first keyword found, in table order; fallback when none.
  static int32_t FirstKeywordFound(const GRPSTRING& text, const KEYWORD* table, size_t count, int32_t fallback);
  // Looks the attribute's text up in the definitions (0 when absent or not
  // defined; a number is a name like any other).
  uint32_t Ref(XML::ELEMENT* element, const char16_t* name) const;
  uint32_t Lookup(const GRPSTRING& name) const;
  bool Defines(const GRPSTRING& name) const;
  // Reads a definitions block (any child: "name" -> "value").
  bool ReadDefinitions(XML::ELEMENT* block);

  //--- sections
  // Sets the controller the behaviour sections fill (the logic's last).
  void SetController(AI::CONTROLLER* value) { controller = value; }
  AI::CONTROLLER* GetController() const { return controller; }
  // The dispatcher: the sixteen sections in their order; false when one
  // fails (fault says why).
  bool ReadSections(XML::ELEMENT* top);
  const char* GetFault() const { return fault; }
  // What an author should know of a description that loads (a record left
  // out or doing nothing), one entry per line the reader writes.
  const std::vector<GRPSTRING>& GetNotes() const { return notes; }
  void Note(const GRPSTRING& note) { notes.push_back(note); }
  void ReadHead(XML::ELEMENT* section);
  bool ReadConfig(XML::ELEMENT* section);
  bool ReadStrings(XML::ELEMENT* section);
  bool ReadLayers(XML::ELEMENT* section);
  void ReadStates(XML::ELEMENT* section);
  void ReadMilestones(XML::ELEMENT* section);
  bool ReadOverlays(XML::ELEMENT* section);
  void ReadElements(XML::ELEMENT* section);
  void ReadGui(XML::ELEMENT* section);
  void ReadCommands(XML::ELEMENT* section);
  void ReadMaterials(XML::ELEMENT* section);
  // Fonts of "config", "texts", "schemes", "passes", "audio" and their
  // build steps: see xmlscenetexts.cpp, xmlscenepasses.cpp, xmlscenesounds.cpp.
  bool ReadFont(XML::ELEMENT* item);
  bool LoadFonts();
  bool ReadTexts(XML::ELEMENT* section);
  void ReadSchemes(XML::ELEMENT* section);
  void ReadPasses(XML::ELEMENT* section);
  bool ReadAudio(XML::ELEMENT* section);
  // Their build steps. BuildTexts and BuildPasses answer false when the
  // reader was cancelled (with cancelChecks); mainPass is the scene's main
  // pass a "main" record changes (with mainPass; else null).
  void BuildSounds();
  bool BuildTexts();
  void ApplyStrings();
  bool BuildPasses(GRPPASS* mainPass);
  void ApplySchemes();
  // The reader was cancelled and this form checks for it.
  bool IsCancelled() const;

  // Counts the descriptions being loaded on the calling thread while it
  // lives; file is the one it loads.
  class NESTING
  {
  public:
    explicit NESTING(const char16_t* file);
    ~NESTING();
    NESTING(const NESTING&) = delete;
    NESTING& operator=(const NESTING&) = delete;
    static int Depth();
    // Past the nesting limit: true, and the enclosing loads' layer lines
    // are not written (the caller says it once).
    static bool TooDeep();
    // The innermost description is one that encloses it (a layer naming its
    // own description, directly or through others).
    static bool Reloads();
  };
  // Marks target, whose logic the load on this thread gave it, as being
  // built while it lives (null marks nothing): a description loaded into it
  // as a layer leaves that logic alone.
  class BUILDING
  {
  public:
    explicit BUILDING(const GRPOBJECT* target);
    ~BUILDING();
    BUILDING(const BUILDING&) = delete;
    BUILDING& operator=(const BUILDING&) = delete;
    static bool Holds(const GRPOBJECT* target);

  private:
    const GRPOBJECT* target;
  };

  //--- build steps (the order is the reader's)
  void SetTarget(GRPOBJECT* value) { target = value; }
  GRPOBJECT* GetTarget() const { return target; }
  // The object's animation control and one of its stacks (null when none).
  GRPANIMATION::CONTROL* GetControl() const;
  GRPANIMATION::STACK* GetStack(uint32_t key) const;
  bool BuildMaterials();
  // Loads one layer record into the target through front; false with the
  // layer error line.
  bool LoadLayer(GRPFILE3D& front, uint32_t index);
  // Speed, loop mode, trim range and milestone events of every layer whose
  // id is a stack; with activity also SetActive and SetState(3).
  void ConfigureStacks(bool activity);
  // The "order" layer options on the animation control.
  void ApplyOrder();
  void ApplyScale();
  void ApplyLights();
  void ApplyStackActivity();
  // Overlays of records whose id is a stack (frames clamped to it); with
  // anyId every record, without frames.
  void BuildOverlays(bool anyId);
  // Behaviour start-up: unknown stack keys -1, ResetState,
  // SubscribeAnimationEvents.
  void StartBehaviour();
  // A note for every animation and sub-animation of the controller's
  // states that has no stack; with clear an animation's key becomes -1.
  void CheckAnimationStacks(bool clear);
  void BuildCounters();
  // Element properties: the first one given, or with all every one.
  void ApplyElements(bool all);

  // Releases the records but the layer options, counters and schemes.
  void Clear();

  //--- tables (document order unless said)
  const FORM form;
  std::vector<std::pair<GRPSTRING, GRPSTRING>> head;
  // Name -> id; the first definition of a name wins.
  std::unordered_map<std::u16string, uint32_t> definitions;
  std::vector<std::pair<uint32_t, GRPSTRING>> colours;
  std::vector<std::pair<GRPSTRING, GRPSTRING>> layerOptions;
  std::vector<std::unique_ptr<LANGUAGE>> languages;
  std::vector<std::unique_ptr<FONT>> fonts;
  std::vector<std::unique_ptr<TEXTBOX>> textBoxes;
  std::vector<std::unique_ptr<LIGHT>> lights;
  std::vector<std::unique_ptr<ELEMENT>> elements;
  std::vector<std::unique_ptr<MEDIA>> media;
  std::vector<std::unique_ptr<MUSIC>> music;
  // A milestone of an undeclared id adds a null entry, which every step skips.
  std::vector<std::pair<uint32_t, std::unique_ptr<LAYER>>> layers;
  std::vector<std::unique_ptr<OVERLAY>> overlays;
  std::vector<std::unique_ptr<MATERIAL>> materials;
  std::vector<std::unique_ptr<PASS>> passes;
  std::vector<std::unique_ptr<SOUND>> sounds;
  std::vector<std::unique_ptr<GUISCORE>> scores;
  std::vector<std::unique_ptr<GUIPROGRESSIVE>> progressives;
  std::vector<std::unique_ptr<GUITIMER>> timers;
  std::map<int32_t, SCHEME> schemes;
  float scale[3] = {1.0f, 1.0f, 1.0f};
  // Shares of the load, 0 to 100 (the sound share starts at 100 with sound off).
  float layerPercent = 0.0f;
  float soundPercent = 0.0f;
  // The reader kind's process-wide master volume of scene sounds.
  float* masterVolume = nullptr;

  // The first layer record of an id (null when none).
  LAYER* FindLayer(uint32_t id) const;

private:
  // Room in a hash table for more entries, made at once when they would
  // not fit: filled one by one, it is rebuilt at every growth.
  template <class TABLE>
  static void MakeRoom(TABLE& table, size_t more)
  {
    if (table.size() + more > table.bucket_count() * table.max_load_factor())
      table.reserve(table.size() + more);
  }
  void NoteUnreadElements(XML::ELEMENT* top);
  void ReadLight(XML::ELEMENT* item);
  void ReadScale(XML::ELEMENT* item);
  bool ReadLayer(XML::ELEMENT* item);
  void ReadState(XML::ELEMENT* item);
  void ReadTrack(AI::STATE* state, XML::ELEMENT* track);
  void ReadTransitions(AI::STATE* state, XML::ELEMENT* item);
  void ReadOverlay(XML::ELEMENT* item);
  void ReadScore(XML::ELEMENT* item);
  void ReadProgress(XML::ELEMENT* item);
  void ReadTimer(XML::ELEMENT* item);
  void ReadCommand(XML::ELEMENT* item);
  void ReadProperty(AI::COMMAND* command, XML::ELEMENT* item);
  void ReadMaterial(XML::ELEMENT* item);
  void AddMilestone(uint32_t layerId, XML::ELEMENT* item);
  void ConfigureStack(LAYER& layer, GRPANIMATION::STACK& stack, bool activity);
  // CheckAnimationStacks for one animation; where names its state.
  void CheckAnimationStack(const GRPSTRING& where, AI::ANIMATION& animation, bool clear);
  // Audio, passes (xmlscenesounds.cpp, xmlscenepasses.cpp).
  MEDIA* FindMedia(uint32_t id) const;
  void ReadMedia(XML::ELEMENT* block);
  void ReadMusic(XML::ELEMENT* item);
  void ReadSounds(XML::ELEMENT* block);
  void ReadSound(XML::ELEMENT* item, uint32_t layerId, const GRPSTRING& groupId);
  void RegisterSamples();
  SNDANIMATIONLISTENER* MakeListener(SOUND& sound, GRPANIMATION::STACK& stack);
  void AttachSounds();
  void StartMusic();
  void ReadPassPart(PASS& pass, XML::ELEMENT* part);
  void ApplyPassSettings(const PASS& record, GRPPASS* pass, bool withLight);
  void BuildPass(PASS& record);

  GRPIMPORTER* reader;
  const char* layerSource;
  GRPOBJECT* target = nullptr;
  AI::CONTROLLER* controller = nullptr;
  const char* fault = nullptr;
  std::vector<GRPSTRING> notes;
  // The states and overlay records read so far by id (the first of an id).
  std::unordered_map<uint32_t, AI::STATE*> stateIds;
  std::unordered_map<uint32_t, const OVERLAY*> overlayIds;
  // The id texts of the sub-animations read (which have no name).
  std::unordered_map<const AI::ANIMATION*, GRPSTRING> subNames;
};

#endif
