// Every component type the game defines is registered when the program starts: a type whose
// RegisterTypes line is missing would only show as "no component type" once content names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Reflect.h"

namespace {

TEST(Registration, EveryDefinedComponentTypeOfEngineGameAndAppIsRegistered) {
  const std::regex defined(R"(^RIDGERUN_DEFINE_COMPONENT\((\w+)\))", std::regex::multiline);
  std::vector<std::string> missing;
  size_t seen = 0;
  for (const char* layer : {"engine", "game", "app"}) {
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(RIDGERUN_SOURCE_DIR) / layer)) {
      if (entry.path().extension() != ".cpp") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      for (std::sregex_iterator it(source.begin(), source.end(), defined), end; it != end; ++it) {
        ++seen;
        if (!engine::TypeRegistry::Find((*it)[1].str()))
          missing.push_back((*it)[1].str() + " (" + entry.path().filename().string() + ")");
      }
    }
  }
  EXPECT_GT(seen, 10u);
  std::string list;
  for (const std::string& m : missing) list += " " + m;
  EXPECT_TRUE(missing.empty()) << "defined but not added in their folder's RegisterTypes.cpp:" << list;
}

}  // namespace
