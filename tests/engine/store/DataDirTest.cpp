/*
 * Checks how the data folder is chosen and how a private folder is created. ResolveDataDir runs
 * over a table of flag and environment settings, then with a relative and an empty flag;
 * CreatePrivateFolder gets a path blocked by a file and a new nested one. Environment variables
 * belong to the whole process, so the table test changes them under an EnvGuard.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "StoreFixture.h"
#include "engine/store/DataDir.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Sets or clears environment variables for one test and puts the old values back after.
class EnvGuard {
public:
  explicit EnvGuard(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const char* v = std::getenv(n);
      // The value is copied because a later setenv may invalidate the pointer from getenv. nullopt
      // keeps "not set" apart from "set but empty".
      m_saved.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  // Restoring in the destructor also covers a test that a failed ASSERT leaves early.
  ~EnvGuard() {
    for (const auto& [n, v] : m_saved) Set(n.c_str(), v ? v->c_str() : nullptr);
  }
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

}  // namespace

TEST(DataDir, FlagWinsThenEnvironmentThenXdgThenHome) {
  struct Case {
    const char* what;
    std::optional<std::string_view> flag;
    const char* dataDir;  // RIDGERUN_DATA_DIR
    const char* xdg;      // XDG_DATA_HOME
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"flag over all", "/f/dir", "/env/dir", "/xdg", "/home/u", "/f/dir"},
      {"environment over XDG", std::nullopt, "/env/dir", "/xdg", "/home/u", "/env/dir"},
      {"empty environment is unset", std::nullopt, "", "/xdg", "/home/u", "/xdg/ridgerun"},
      {"XDG data home", std::nullopt, nullptr, "/xdg/", "/home/u", "/xdg/ridgerun"},
      {"relative XDG is ignored", std::nullopt, nullptr, "rel/xdg", "/home/u", "/home/u/.local/share/ridgerun"},
      {"home fallback", std::nullopt, nullptr, nullptr, "/home/u", "/home/u/.local/share/ridgerun"},
  };
  EnvGuard guard({"RIDGERUN_DATA_DIR", "XDG_DATA_HOME", "HOME"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null entry clears the variable, so nothing carries over from the case before.
    EnvGuard::Set("RIDGERUN_DATA_DIR", c.dataDir);
    EnvGuard::Set("XDG_DATA_HOME", c.xdg);
    EnvGuard::Set("HOME", c.home);
    std::string error;
    const auto dir = ResolveDataDir(c.flag, error);
    ASSERT_TRUE(dir.has_value()) << error;
    EXPECT_EQ(dir->string(), c.expected);
  }
}

TEST(DataDir, RelativeFlagIsTakenFromTheCurrentFolder) {
  std::string error;
  const auto dir = ResolveDataDir("saves/a", error);
  ASSERT_TRUE(dir.has_value());
  EXPECT_EQ(*dir, (std::filesystem::current_path() / "saves/a").lexically_normal());
}

TEST(DataDir, EmptyFlagIsOneClearError) {
  std::string error;
  // An empty view is a flag given without a name, unlike nullopt, which lets the environment
  // decide.
  EXPECT_FALSE(ResolveDataDir(std::string_view(), error).has_value());
  EXPECT_EQ(error, "--data-dir needs a folder name, as in --data-dir /path/to/folder");
}

TEST(DataDir, CreatePrivateFolderRefusesAFileInTheWay) {
  const testsupport::TempDir temp("ridgerun-dd");
  const std::filesystem::path& root = temp.Path();
  storetest::WriteBytes(root / "file", "x");
  std::string error;
  EXPECT_FALSE(CreatePrivateFolder(root / "file" / "sub", error));
  EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
  // Both levels are missing and the path ends in a separator; the innermost folder must still be
  // open to its owner only.
  EXPECT_TRUE(CreatePrivateFolder(root / "a" / "b" / "", error)) << error;
  EXPECT_EQ(storetest::Mode(root / "a" / "b"), 0700u);
}
