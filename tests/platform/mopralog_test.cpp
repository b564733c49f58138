/*
 * Checks the log from the building of one line up to the file on disk. The first line written
 * initialises the log, which needs the base path of the path manager, so the fixture sets that
 * path to a test folder before anything is logged. While the log exists it also receives the lines
 * of the foundation's sink. The last test covers the debug printer, which filters by level and
 * passes text to a replaceable object.
 */
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "foundation/klogsink.h"
#include "platform/mopradebug.h"
#include "platform/moprafactory.h"
#include "platform/mopralog.h"
#include "platform/pathmanager.h"
#include "testfolder.h"

namespace
{
// A run's resource folder in a test folder of its own; everything released
// at the end as the shut-down does.
struct LOGS : testing::Test
{
  std::filesystem::path folder = TestFolder();

  // Must come before the first line: without a resource folder the log stays uninitialised.
  LOGS() { PATHMANAGER::GetInstance()->SetBasePath(Wide(folder).Get()); }
  ~LOGS() override
  {
    MOPRA::LOG::DelInstance();
    MOPRA::FACTORY::DelInstance();
    PATHMANAGER::DelInstance();
  }
  std::string LogFile(const char* name = "log.log") { return ReadBytes(folder / name); }
};

// Ends in the blank after the milliseconds, so the padding of the source follows directly in the
// patterns.
const char* STAMP = "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}::\\d{3} ";
} // namespace

TEST(LOGLINE, FormatIsStampSourceBlankMessageCRLF)
{
  // Sources are right-aligned to 20 characters: KMAIN::Run has 10, so 10 blanks of padding follow
  // the blank after the stamp.
  EXPECT_EQ(MOPRA::LOG::BuildLine(2024, 3, 7, 9, 5, 2, 42, "KMAIN::Run", "Start run"),
            "2024-03-07 09:05:02::042           KMAIN::Run Start run\r\n");
  // Longer sources are written whole.
  EXPECT_EQ(MOPRA::LOG::BuildLine(2024, 12, 31, 23, 59, 59, 999, "GRPAPPLICATION::LoadConfigurationFromFile", "x"),
            "2024-12-31 23:59:59::999 GRPAPPLICATION::LoadConfigurationFromFile x\r\n");
}

TEST_F(LOGS, TheFirstLineInitialisesTheLog)
{
  MOPRA::LOG* log = MOPRA::LOG::GetInstance();
  EXPECT_FALSE(log->IsInitialised());
  // False is the result of a line that was written; the first call also puts the line of Init
  // ahead of its own.
  EXPECT_FALSE(log->Log("KMAIN::Run", 1, "Start run %d", 7));
  std::string text = LogFile();
  std::regex expected(std::string("^") + STAMP + "    MOPRA::LOG::Init Initializing log\r\n" + STAMP +
                      "          KMAIN::Run Start run 7\r\n$");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(LOGS, WideMessagesAreWrittenAsUTF8)
{
  MOPRA::LOG* log = MOPRA::LOG::GetInstance();
  log->LogWide("GRPAPPLICATION::LoadConfigurationFromFile", 4, u"Unable to open config file: %ls",
               u"se\u00f1al.ini");
  // The character U+00F1 becomes the two bytes C3 B1. The literal is split after them because the
  // "a" of "al" would otherwise be read as a further hex digit.
  EXPECT_NE(LogFile().find("GRPAPPLICATION::LoadConfigurationFromFile Unable to open config file: "
                           "se\xc3\xb1"
                           "al.ini\r\n"),
            std::string::npos);
}

TEST_F(LOGS, AFormatTooLongIsWrittenAsItIsAndCut)
{
  std::string format(2500, 'f');
  // Its conversions have no arguments: it is not formatted at all.
  format[10] = '%';
  format[11] = 's';
  MOPRA::LOG::GetInstance()->Log("T::M", 0, format.c_str());
  std::string text = LogFile();
  size_t at = text.find("T::M ");
  ASSERT_NE(at, std::string::npos);
  // The 5 skips "T::M ". Of the 2500 characters 1999 remain, with the %s still as typed, and the
  // line end is added after the cut.
  EXPECT_EQ(text.substr(at + 5), format.substr(0, 1999) + "\r\n");
}

TEST_F(LOGS, ALongMessageIsWrittenCut)
{
  std::string word(2500, 'w');
  MOPRA::LOG::GetInstance()->Log("T::M", 0, "<%s>", word.c_str());
  std::string text = LogFile();
  size_t at = text.find("T::M ");
  ASSERT_NE(at, std::string::npos);
  // The limit counts the formatted text: "<" and 1998 letters make 1999, so the closing ">" is
  // lost but the line end is not.
  EXPECT_EQ(text.substr(at + 5), "<" + word.substr(0, 1998) + "\r\n");
}

TEST_F(LOGS, SwitchedOffTheLogWritesNothing)
{
  MOPRA::LOG* log = MOPRA::LOG::GetInstance();
  log->SetActive(false);
  // True means that the log is switched off. False does not prove that a line was written, as a
  // log without a folder returns it too.
  EXPECT_TRUE(log->Log("A::B", 0, "hidden"));
  EXPECT_TRUE(log->LogWide("A::B", 0, u"hidden"));
  // While switched off the log is not even initialised, so no file appears until the first line
  // after SetActive(true).
  EXPECT_FALSE(std::filesystem::exists(folder / "log.log"));
  log->SetActive(true);
  log->Log("A::B", 0, "shown");
  std::string text = LogFile();
  EXPECT_EQ(text.find("hidden"), std::string::npos);
  EXPECT_NE(text.find("A::B shown\r\n"), std::string::npos);
}

TEST_F(LOGS, InitTakesTheNameInLowerCase)
{
  MOPRA::LOG::GetInstance()->Init(u"MyLog");
  // Only the file name is lowered and gets its ending; the message keeps the name as given.
  EXPECT_NE(LogFile("mylog.log").find("MOPRA::LOG::Init Initializing MyLog\r\n"), std::string::npos);
}

TEST_F(LOGS, ALateLineAfterShutDownWritesNothing)
{
  MOPRA::LOG::GetInstance()->Log("KMAIN::End", 1, "Main end");
  MOPRA::LOG::DelInstance();
  MOPRA::FACTORY::DelInstance();
  PATHMANAGER::DelInstance();
  // A new log without a resource folder stays uninitialised.
  MOPRA::LOG* late = MOPRA::LOG::GetInstance();
  EXPECT_FALSE(late->Log("LATE::Line", 0, "after the end"));
  EXPECT_FALSE(late->IsInitialised());
  EXPECT_TRUE(late->GetPath().IsEmpty());
}

TEST_F(LOGS, TheLogIsTheFoundationsWriterWhileItExists)
{
  // Creating the log is enough to make it the sink's writer; no line has to be logged first.
  MOPRA::LOG::GetInstance();
  KLOGSINK::Log("KJSONNODE::Parse", 4, "bad %s", "escape");
  EXPECT_NE(LogFile().find("    KJSONNODE::Parse bad escape\r\n"), std::string::npos);
  MOPRA::LOG::DelInstance();
  // The writer is cleared along with the log, so the sink keeps no pointer to a deleted object.
  EXPECT_EQ(KLOGSINK::GetWriter(), nullptr);
}

TEST(DEBUGPRINTER, LevelsBelowTheThresholdAreFiltered)
{
  struct RECORDER : MOPRA::DEBUG::PRINTER
  {
    // Holds only the latest print, so an unchanged value shows that a call did not reach the
    // printer.
    std::string seen;
    void Print(int, const char* source, const char* text) override { seen = std::string(source) + text; }
    void Print(int, const char* source, const char16_t* text) override
    {
      seen = std::string(source) + GRPSTRING(text).ConvertToStdString();
    }
  } printer;
  MOPRA::DEBUG::SetPrinter(&printer);
  // True means filtered and false means printed: level 0 is held back, levels 1 and 2 pass.
  EXPECT_TRUE(MOPRA::DEBUG::Print(0, "A::B", "low"));
  EXPECT_EQ(printer.seen, "");
  EXPECT_FALSE(MOPRA::DEBUG::Print(1, "A::B", "high"));
  EXPECT_EQ(printer.seen, "A::Bhigh");
  EXPECT_FALSE(MOPRA::DEBUG::PrintWide(2, "A::B", u"wide"));
  EXPECT_EQ(printer.seen, "A::Bwide");
  // Neither of these two calls reaches the printer, even at level 4, and their results differ; the
  // text seen is still that of PrintWide.
  EXPECT_TRUE(MOPRA::DEBUG::PrintFormat(4, "A::B", "%d", 1));
  EXPECT_FALSE(MOPRA::DEBUG::PrintText(4, "A::B", u"x"));
  EXPECT_EQ(printer.seen, "A::Bwide");
  // The printer is a local object, so it must be unregistered before the test returns.
  MOPRA::DEBUG::SetPrinter(nullptr);
}
