/*
 * Checks the message queue from the caller's side: a posted quit code comes out once, and a caught
 * signal turns into a quit message with its own code. Each test clears the queue first, so nothing
 * left waiting can pass for its own message.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "platform/os/osmessages.h"

namespace
{
// Takes the next message; KIND_NONE when none is waiting.
OSMESSAGES::MESSAGE Next()
{
  OSMESSAGES::MESSAGE message;
  if (!OSMESSAGES::Peek(&message))
    message.kind = OSMESSAGES::KIND_NONE;
  return message;
}
} // namespace

TEST(OsMessages, QuitCodeIsTakenOnce)
{
  OSMESSAGES::Clear();
  EXPECT_EQ(Next().kind, OSMESSAGES::KIND_NONE);
  OSMESSAGES::PostQuit(5);
  OSMESSAGES::PostQuit(0x00020004); // the latest code wins
  OSMESSAGES::MESSAGE quit = Next();
  EXPECT_EQ(quit.kind, OSMESSAGES::KIND_QUIT);
  EXPECT_EQ(quit.code, 0x00020004u);
  EXPECT_EQ(Next().kind, OSMESSAGES::KIND_NONE);
}

TEST(OsMessages, SignalsPostTheirQuitCodes)
{
  OSMESSAGES::Clear();
  ASSERT_TRUE(OSMESSAGES::CatchSignals());
  const std::pair<int, uint32_t> cases[] = {{SIGINT, 3u}, {SIGTERM, 4u}};
  for (auto& c : cases)
  {
    // raise returns after the handler has run, so the quit message is already waiting for Next.
    std::raise(c.first);
    OSMESSAGES::MESSAGE quit = Next();
    EXPECT_EQ(quit.kind, OSMESSAGES::KIND_QUIT) << c.first;
    EXPECT_EQ(quit.code, c.second) << c.first;
  }
  OSMESSAGES::ReleaseSignals();
}
