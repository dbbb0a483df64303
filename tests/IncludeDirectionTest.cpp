#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every folder of src/ includes only the folders below it. The folders share one include
// root, so an include the wrong way would still compile: this table is what keeps the
// direction. One row per folder: the folders it may include besides itself.
struct TFolderRule {
  std::string Folder;
  std::vector<std::string> MayInclude;
};

const std::vector<TFolderRule> Rules = {
    {"platform", {}},
    {"raster", {}},
    {"brush", {"raster"}},
    {"eventfile", {"brush", "raster"}},
    {"layers", {"raster"}},
    {"document", {"layers", "eventfile", "brush", "raster"}},
    {"demo", {"eventfile", "raster"}},
    {"export", {"platform", "document", "layers", "eventfile", "brush", "raster"}},
    {"cli", {"platform", "export", "demo", "document", "layers", "eventfile", "brush", "raster"}},
    {"viewer", {"platform", "document", "layers", "eventfile", "brush", "raster"}},
};

// The one exception: layers build on selections, whose units live with the document.
struct TAllowedFile {
  std::string Folder;
  std::string Header;
};
const std::vector<TAllowedFile> Exceptions = {{"layers", "document/SelectMng.h"}};

const TFolderRule* RuleFor(const std::string& Folder) {
  const auto It = std::find_if(Rules.begin(), Rules.end(),
                               [&](const TFolderRule& R) { return R.Folder == Folder; });
  return It == Rules.end() ? nullptr : &*It;
}

bool Allowed(const TFolderRule& Rule, const std::string& Target, const std::string& Header) {
  if (Target == Rule.Folder) return true;
  if (std::find(Rule.MayInclude.begin(), Rule.MayInclude.end(), Target) != Rule.MayInclude.end())
    return true;
  return std::any_of(Exceptions.begin(), Exceptions.end(), [&](const TAllowedFile& E) {
    return E.Folder == Rule.Folder && E.Header == Header;
  });
}

bool IsSource(const fs::path& File) {
  return File.extension() == ".h" || File.extension() == ".cpp";
}

// The header of a line #include "folder/Unit.h"; empty for any other line.
std::string IncludedHeader(const std::string& Line) {
  const std::string Directive = "#include \"";
  const std::size_t Start = Line.find_first_not_of(" \t");
  if (Start == std::string::npos || Line.compare(Start, Directive.size(), Directive) != 0) return {};
  const std::size_t From = Start + Directive.size();
  const std::size_t To = Line.find('"', From);
  return To == std::string::npos ? std::string() : Line.substr(From, To - From);
}

// "file:line: #include ..." for every include of File that goes the wrong way.
std::vector<std::string> WrongIncludes(const fs::path& File, const TFolderRule& Rule) {
  std::vector<std::string> Wrong;
  std::ifstream In(File);
  std::string Line;
  for (int Number = 1; std::getline(In, Line); ++Number) {
    const std::string Header = IncludedHeader(Line);
    const std::size_t Slash = Header.find('/');
    if (Slash != std::string::npos && !Allowed(Rule, Header.substr(0, Slash), Header))
      Wrong.push_back(File.string() + ":" + std::to_string(Number) + ": " + Line);
  }
  return Wrong;
}

TEST(IncludeDirection, EveryFolderIncludesOnlyTheFoldersBelowIt) {
  const fs::path Root = TESSERA_SOURCE_DIR;
  std::vector<std::string> Wrong;
  int Files = 0;
  for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Root)) {
    if (!Entry.is_regular_file() || !IsSource(Entry.path())) continue;
    const fs::path Relative = fs::relative(Entry.path(), Root);
    const std::string Folder = Relative.begin()->string();
    const TFolderRule* Rule = RuleFor(Folder);
    ASSERT_NE(Rule, nullptr) << "src/" << Folder << " has no row in the table of directions";
    const std::vector<std::string> Found = WrongIncludes(Entry.path(), *Rule);
    Wrong.insert(Wrong.end(), Found.begin(), Found.end());
    ++Files;
  }
  EXPECT_GT(Files, 100) << "the sources were not found under " << Root;
  for (const std::string& W : Wrong) ADD_FAILURE() << "includes against the direction: " << W;
}

}  // namespace
