// A child process writes and saves in a loop and is killed (SIGKILL) at a random moment; every
// reopen must find the values of the last save the child reported, or of the one after it (the
// save finished but the report did not get out), and never a damaged store.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>

#include "StoreFixture.h"
#include "engine/core/Log.h"
#include "engine/store/Store.h"

using namespace engine;

namespace {

class StoreDurability : public storetest::TempDirTest {};

// Values saved together in step n. The text's length varies so that saves touch different numbers
// of pages; "odd" exists only after odd steps, so deletions are checked too.
std::string TextFor(int n) { return "step " + std::to_string(n) + std::string(static_cast<size_t>(n % 7) * 3000, '#'); }

[[noreturn]] void RunWriter(const std::filesystem::path& file, int reportFd) {
  Log::SetStderr(false);
  auto store = Store::Open(file);
  int n = store->ReadInt("n");
  for (;;) {
    ++n;
    store->WriteInt("n", n);
    store->WriteFloat("half", static_cast<float>(n) * 0.5f);
    store->WriteText("text", TextFor(n));
    if (n % 2 == 1) {
      store->WriteInt("odd", n);
    } else {
      store->Delete("odd");
    }
    if (!store->Save()) _exit(3);
    if (write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
  }
}

}  // namespace

TEST_F(StoreDurability, EveryReopenAfterAKillFindsTheLastOrThePreviousSave) {
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<int> delayUs(0, 5000);
  int stored = 0;  // value of "n" found at the last reopen
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      RunWriter(File(), fds[1]);
    }
    close(fds[1]);
    // Wait for the writer's first save, however loaded the machine is, so that the kill lands
    // somewhere in its stream of saves rather than before the first one.
    int reported = stored, n = 0;
    ASSERT_EQ(read(fds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n));
    reported = n;
    const timespec wait{0, delayUs(rng) * 1000L};
    nanosleep(&wait, nullptr);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with code " << WEXITSTATUS(status);

    while (read(fds[0], &n, sizeof n) == sizeof n) reported = n;
    close(fds[0]);

    LogCapture log;
    auto store = Store::Open(File());
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
    ASSERT_TRUE(store->IsPersistent());
    const int found = store->ReadInt("n");
    EXPECT_TRUE(found == reported || found == reported + 1) << "found " << found << ", reported " << reported;
    if (found > 0) {
      // All keys come from the same save.
      EXPECT_EQ(store->ReadFloat("half"), static_cast<float>(found) * 0.5f);
      EXPECT_EQ(store->ReadText("text"), TextFor(found));
      EXPECT_EQ(store->Has("odd"), found % 2 == 1);
    }
    stored = found;
  }
}

TEST_F(StoreDurability, WritesThatWereNeverSavedDoNotSurviveAKill) {
  {
    auto store = Store::Open(File());
    store->WriteInt("levelMax", 1);
    store->Save();
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Log::SetStderr(false);
    auto store = Store::Open(File());
    store->WriteInt("levelMax", 5);
    store->WriteText("unsaved", "x");
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  auto store = Store::Open(File());
  EXPECT_EQ(store->ReadInt("levelMax"), 1);
  EXPECT_FALSE(store->Has("unsaved"));
}
