// Every link of the README and of docs/ resolves: a relative link names a
// file that exists, and a link to an anchor of an HTML page names an id the
// page has. Links to the web are left alone (the documents are read offline).

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "DocFiles.h"

namespace eleve::test {
namespace {

namespace fs = std::filesystem;

struct Link {
  std::string target;
  int line;
};

int LineOf(const std::string& text, std::size_t offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// Markdown links and images `](target)`, and HTML href and src attributes.
std::vector<Link> LinksOf(const std::string& text) {
  static const std::regex markdown(R"(\]\(([^)\s]+)\))");
  static const std::regex html(R"re(\b(?:href|src)\s*=\s*"([^"]*)")re");
  std::vector<Link> links;
  for (const auto* pattern : {&markdown, &html}) {
    for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it) {
      links.push_back({(*it)[1].str(), LineOf(text, static_cast<std::size_t>(it->position(0)))});
    }
  }
  return links;
}

std::set<std::string> IdsOf(const std::string& html) {
  static const std::regex id(R"re(\bid\s*=\s*"([^"]+)")re");
  std::set<std::string> ids;
  for (std::sregex_iterator it(html.begin(), html.end(), id), end; it != end; ++it) ids.insert((*it)[1].str());
  return ids;
}

bool IsExternal(const std::string& target) {
  return target.starts_with("http://") || target.starts_with("https://") || target.starts_with("mailto:");
}

TEST(DocLinks, FindsTheDocuments) {
  const auto files = Documents();
  EXPECT_GE(files.size(), 2u);
  for (const auto& file : files) EXPECT_FALSE(ReadText(file).empty()) << file;
}

TEST(DocLinks, EveryLinkResolves) {
  for (const auto& file : Documents()) {
    const auto text = ReadText(file);
    for (const auto& link : LinksOf(text)) {
      if (IsExternal(link.target)) continue;
      const auto hash = link.target.find('#');
      const auto path = link.target.substr(0, hash);
      const auto anchor = hash == std::string::npos ? std::string() : link.target.substr(hash + 1);
      const fs::path resolved = path.empty() ? file : (file.parent_path() / path).lexically_normal();
      SCOPED_TRACE(file.string() + ":" + std::to_string(link.line) + ": " + link.target);
      ASSERT_FALSE(link.target.empty());
      EXPECT_TRUE(fs::exists(resolved)) << resolved;
      EXPECT_TRUE(resolved.lexically_relative(SourceRoot()).string().rfind("..", 0) != 0)
          << "leads out of the project: " << resolved;
      if (!anchor.empty() && resolved.extension() == ".html" && fs::exists(resolved)) {
        EXPECT_TRUE(IdsOf(ReadText(resolved)).contains(anchor)) << "no id " << anchor << " in " << resolved;
      }
    }
  }
}

}  // namespace
}  // namespace eleve::test
