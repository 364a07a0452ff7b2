/*
 * Checks which addresses UrlOpener accepts and how it passes them to the desktop's xdg-open
 * program. The mode tests put a small script of that name on PATH; it writes down its arguments,
 * and the test reads them back once the openers have exited. PATH and the opening mode belong to
 * the whole process, so the fixture restores both after each test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/services/UrlOpener.h"

using namespace engine;

namespace {

TEST(UrlOpenerTest, OnlyWebAndStoreAddressesAreAllowed) {
  struct Case {
    std::string url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://play.google.com/store/apps/developer?id=Some+Maker", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/Games", true},
      {"market://details?id=com.example.quad", true},
      {"amzn://apps/android?s=Some%20Maker", true},
      {"itms-apps://itunes.apple.com/app/id123456", true},
      {"ms-windows-store://pdp/?ProductId=9NBLGGH", true},
      {"zune:navigate?appid=1234", true},
      {"", false},
      {"example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/x", false},
      {"https:", false},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"market:", false},
      {"-https://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/a\nb", false},
      {"https://example.com/\x7f", false},
      {"https://example.com/" + std::string(UrlOpener::kMaxUrlBytes, 'a'), false},
  };
  for (const Case& c : cases) {
    // Cut to 60 characters so that the over-long address does not flood the trace.
    SCOPED_TRACE(c.url.substr(0, 60));
    EXPECT_EQ(UrlOpener::IsAllowed(c.url), c.allowed);
  }
}

class UrlOpenerModeTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    // A copy is kept because the pointer from getenv may no longer be valid once setenv changes
    // PATH.
    savedPath = path ? path : "";
    dir = std::filesystem::path(RIDGERUN_BINARY_DIR) / "test-output" / "url-opener" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The folder is named after the test and emptied first, so an args file left by an earlier run
    // cannot be mistaken for a new one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    UrlOpener::SetMode(UrlOpenMode::System);
  }
  // A stand-in desktop opener on PATH that appends its argument count and arguments to a file.
  void InstallFakeOpener() {
    const auto script = dir / "xdg-open";
    // The stream is a temporary, so the file is closed at the end of this statement, before
    // anything runs it. The script writes the argument count on one line and then each argument on
    // its own, and appends, so several openings add up in one file.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> \"" << (dir / "args").string() << "\"\n";
    chmod(script.c_str(), 0755);
    // The test folder comes first, so the script is found before an installed xdg-open.
    setenv("PATH", (dir.string() + ":/usr/bin:/bin").c_str(), 1);
  }
  // Everything the openers started so far wrote, once every one of them has exited.
  std::string ArgsAfterOpenersExit() {
    // Reading before the openers exit would race with their writing. If none of them wrote
    // anything, the result is an empty string.
    EXPECT_EQ(UrlOpener::WaitForOpeners(), 0);
    std::ifstream in(dir / "args");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string savedPath;
  std::filesystem::path dir;
};

TEST_F(UrlOpenerModeTest, RecordModeLogsAndKeepsTheAddressWithoutLaunchingAnything) {
  InstallFakeOpener();
  UrlOpener::SetMode(UrlOpenMode::Record);
  LogCapture log;
  EXPECT_TRUE(UrlOpener::Open("market://details?id=com.example.quad"));
  EXPECT_EQ(UrlOpener::LastOpened(), "market://details?id=com.example.quad");
  EXPECT_TRUE(log.Contains("[services] open URL market://details?id=com.example.quad"));

  // A refused address leaves the last one in place and says why.
  EXPECT_FALSE(UrlOpener::Open("file:///etc/passwd"));
  EXPECT_EQ(UrlOpener::LastOpened(), "market://details?id=com.example.quad");
  // One line for the opened address and one for the refusal.
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_NE(log.Lines()[1].text.find("refused"), std::string::npos);

  // Had record mode started an opener, its address would be in the file beside the one opened
  // for real below, once every opener has exited.
  UrlOpener::SetMode(UrlOpenMode::System);
  EXPECT_TRUE(UrlOpener::Open("https://example.com/real"));
  EXPECT_EQ(ArgsAfterOpenersExit(), "1\nhttps://example.com/real\n") << "record mode never starts the opener";
}

TEST_F(UrlOpenerModeTest, SystemModeHandsTheAddressOverAsOneArgumentWithoutAShell) {
  InstallFakeOpener();
  // Shell syntax inside an otherwise valid address must arrive as plain text.
  const std::string url = "https://example.com/a;touch${IFS}" + (dir / "pwned").string() + ";?q=$(touch${IFS}" +
                          (dir / "pwned2").string() + ")&r='x'`id`|cat";
  ASSERT_TRUE(UrlOpener::IsAllowed(url));
  EXPECT_TRUE(UrlOpener::Open(url));
  // A count of 1 shows that the address was not split, and the text must come back unchanged.
  EXPECT_EQ(ArgsAfterOpenersExit(), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned2"));
}

TEST_F(UrlOpenerModeTest, SystemModeWithoutAnOpenerProgramFailsWithOneLogLine) {
  // SetUp left this folder empty and PATH names no other, so there is no opener to be found.
  setenv("PATH", dir.string().c_str(), 1);
  LogCapture log;
  EXPECT_FALSE(UrlOpener::Open("https://example.com"));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].text.find("xdg-open"), std::string::npos);
}

TEST_F(UrlOpenerModeTest, AnEmptyPathEntryIsNotTheWorkingFolder) {
  // An opener program in the working folder, and PATH with empty entries and nothing else.
  InstallFakeOpener();
  const auto before = std::filesystem::current_path();
  // By convention an empty PATH entry means the working folder, so a plain search would find the
  // script here. The opener must skip such entries and fail.
  std::filesystem::current_path(dir);
  for (const char* path : {"", ":", "::", "/nonexistent-folder:"}) {
    SCOPED_TRACE(std::string("PATH=") + path);
    setenv("PATH", path, 1);
    LogCapture log;
    EXPECT_FALSE(UrlOpener::Open("https://example.com"));
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  // The working folder belongs to the whole process and TearDown does not restore it, so it is put
  // back here.
  std::filesystem::current_path(before);
  // Gives a script that was started after all some time to write its file before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(dir / "args")) << "the working folder's program was started";
}

}  // namespace
