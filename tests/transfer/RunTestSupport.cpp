/*
 * Builds the files an end-to-end run works on and reads them back afterwards. A RunSetting makes
 * the target table first, then opens the source fixture and gives both paths to its view. The test
 * fills the source, and Start closes the fixture before the run begins. The table writers all take
 * their columns from StudentColumns, so a test varies the layout by leaving columns out or turning
 * them into text.
 */
#include "RunTestSupport.h"


#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "SampleTarget.h"
#include "platform/FileSystem.h"

namespace eleve {

// A missing file and an empty one both give an empty string, so this alone cannot tell them apart.
std::string FileBytes(const std::string& path) {
  if (!platform::IsRegularFile(path)) return std::string();
  std::ifstream in(platform::PathFromUtf8(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// When the time cannot be read, as for a missing file, the result is the default state with
// modifiedNs at -1, which keeps it distinct from an empty file.
FileState FileStateOf(const std::string& path) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(platform::PathFromUtf8(path), error);
  if (error) return {};
  return {FileBytes(path), int64_t(written.time_since_epoch().count())};
}

std::vector<ParadoxRow> TargetRows(const std::string& path) { return ParadoxReader(path).ReadRows(); }

std::vector<ParadoxFieldSpec> StudentColumns(const std::vector<std::string>& omit) {
  std::vector<ParadoxFieldSpec> fields = {
      {"CODE_E", ParadoxType::Alpha, 20},     {"SEXE", ParadoxType::Alpha, 1},       {"nom", ParadoxType::Alpha, 30},
      {"prenom", ParadoxType::Alpha, 30},     {"class", ParadoxType::Short, 0},      {"nom francais", ParadoxType::Alpha, 40},
      {"date_nais", ParadoxType::Date, 0},   {"lieu_nais", ParadoxType::Alpha, 30}, {"adresse", ParadoxType::Alpha, 40},
      {"prof_p", ParadoxType::Alpha, 30},     {"prof_m", ParadoxType::Alpha, 30},    {"nbf_m", ParadoxType::Short, 0},
      {"nbf_f", ParadoxType::Short, 0},       {"v1", ParadoxType::Alpha, 20},        {"afect_prof2", ParadoxType::Alpha, 20},
      {"afect_vuvo", ParadoxType::Alpha, 20}, {"afect_prof", ParadoxType::Alpha, 20}};
  for (int n = 1; n <= 46; ++n) fields.push_back({"N" + std::to_string(n), ParadoxType::Number, 0});
  for (const char* name : {"NZ", "NZ1", "NZ2", "NZ3", "NA1", "NA2", "NA3", "NA4", "NA5", "NA6", "NA7"}) {
    fields.push_back({name, ParadoxType::Number, 0});
  }
  // The full list is 17 named columns, N1 to N46, 11 more marks and EX1 to EX13: 17 + 46 + 11 + 13
  // = 87.
  for (int n = 1; n <= 13; ++n) fields.push_back({"EX" + std::to_string(n), ParadoxType::Number, 0});
  std::vector<ParadoxFieldSpec> kept;
  for (const ParadoxFieldSpec& field : fields) {
    bool omitted = false;
    // Names must match exactly, case included; one that matches no column is ignored.
    for (const std::string& name : omit) omitted = omitted || name == field.name;
    if (!omitted) kept.push_back(field);
  }
  return kept;
}

void WriteStudentTable(const std::string& path, const std::vector<std::string>& omit, int staleRows) {
  ParadoxCreateOptions options;
  options.codePage = 1256;
  CreateParadoxTable(path, StudentColumns(omit), options);
  ParadoxTable table("Table1");
  table.SetTableName(path);
  table.Open();
  // Each stale row sets CODE_E alone, so omit must not name that column unless staleRows is 0.
  for (int i = 1; i <= staleRows; ++i) {
    table.Append();
    table.FieldByName("CODE_E").SetAsString("stale" + std::to_string(i));
    table.Post();
  }
  table.Close();
}

void WriteStudentTableWithText(const std::string& path, const std::vector<std::string>& asText) {
  std::vector<ParadoxFieldSpec> fields = StudentColumns();
  for (ParadoxFieldSpec& field : fields) {
    for (const std::string& name : asText) {
      // The column is replaced where it stands, so the order of the columns stays the same.
      if (field.name == name) field = ParadoxFieldSpec{name, ParadoxType::Alpha, 30};
    }
  }
  ParadoxCreateOptions options;
  options.codePage = 1256;
  CreateParadoxTable(path, fields, options);
}

RunSetting::RunSetting(Target target, const std::vector<std::string>& omit) {
  targetPath = dir.File("ELEVE.DB");
  sourcePath = dir.File("data.ib");
  if (target == Target::SampleTable) {
    // The same tests run a second time against the keyed student table.
    SampleTargetOptions options;
    // Only the variable's presence counts: a value of "0" also gives the keyed table.
    options.keyed = std::getenv("ELEVE_TEST_KEYED_TARGET") != nullptr;
    WriteSampleTarget(targetPath, options);
    if (options.keyed && !std::filesystem::is_regular_file(dir.File("ELEVE.PX")))
      throw std::runtime_error("the keyed student table was made without its primary index");
  } else {
    // Only this table honours omit; it starts with the default three stale rows.
    WriteStudentTable(targetPath, omit);
  }
  // source_ is declared after dir, so it is destroyed first and the database is let go before the
  // folder is removed.
  source_.emplace(sourcePath);
  view.targetPath = targetPath;
  view.sourcePath = sourcePath;
}

void RunSetting::Start() {
  TransferRun run(view);
  Start(run);
}

void RunSetting::Start(TransferRun& run) {
  // After this Source() has nothing to return, so all filling comes before Start. Resetting again
  // after EndSource does no harm.
  source_.reset();
  run.Start();
}

}  // namespace eleve
