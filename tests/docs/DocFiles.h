#pragma once
// The project's documents as the tests read them: the README and every
// Markdown and HTML file under docs/, and the text of one file.

#include <filesystem>
#include <string>
#include <vector>

namespace eleve::test {

std::filesystem::path SourceRoot();
std::vector<std::filesystem::path> Documents();
std::string ReadText(const std::filesystem::path& file);

}  // namespace eleve::test
