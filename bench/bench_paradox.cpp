// Posts 100,000 records of the sample ELEVE.DB layout (87 transfer columns
// set as the transfer sets them) and prints records posted per second and the
// file size against record count times record size. With --keyed, posts into
// the keyed sample table (primary key CODE_E, index rewritten after every
// Post) with the student codes in random order, 10,000 records unless told.
// Run by hand: bench_paradox [records] [--keyed]

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>

#include "paradox/ParadoxReader.h"
#include "paradox/ParadoxTable.h"
#include "common/RegionalSettings.h"
#include "SampleTarget.h"
#include "SampleTargetLayout.h"
#include "TempDir.h"

namespace eleve {

int Main(int argc, char** argv) {
  bool keyed = false;
  int records = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--keyed")
      keyed = true;
    else
      records = std::stoi(argv[i]);
  }
  if (records <= 0) records = keyed ? 10000 : 100000;
  // The student numbers, in random order for the keyed table.
  std::vector<int> numbers(static_cast<size_t>(records));
  std::iota(numbers.begin(), numbers.end(), 1);
  if (keyed) std::shuffle(numbers.begin(), numbers.end(), std::mt19937(42));
  TempDir dir;
  const std::string path = dir.File("ELEVE.DB");
  WriteSampleTarget(path, {keyed, 5, 1});
  const std::vector<std::string> columns = EleveTransferColumns();

  ParadoxTable table;
  table.SetRegionalSettings(RegionalSettings(',', "dd/MM/yyyy"));
  table.SetTableName(path);
  table.EmptyTable();
  table.Open();
  const auto start = std::chrono::steady_clock::now();
  for (const int i : numbers) {
    table.Append();
    for (const std::string& column : columns) {
      if (column == "class") {
        table.FieldByName(column).SetAsInteger(1 + i % 12);
      } else if (column == "date_nais") {
        table.FieldByName(column).SetAsString(std::to_string(1 + i % 28) + "/0" + std::to_string(1 + i % 9) + "/2010");
      } else if (column == "nbf_m" || column == "nbf_f" || column == "SEXE") {
        table.FieldByName(column).SetAsString(std::to_string(1 + i % 2));
      } else if (column == "CODE_E") {
        table.FieldByName(column).SetAsString("00000" + std::to_string(i));
      } else if (column.front() == 'N' || column.front() == 'E') {
        table.FieldByName(column).SetAsString(std::to_string(i % 20) + "," + std::to_string(i % 100));
      } else {
        table.FieldByName(column).SetAsString("محمد الأمين بن عبد الرحمان");
      }
    }
    table.Post();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  table.Close();

  const ParadoxReader reader(path);
  const auto size = std::filesystem::file_size(path);
  const double data = double(reader.RecordCount()) * reader.Header().recordSize;
  std::printf("%s: records posted: %d in %.2f s: %.0f records per second\n",
              keyed ? "keyed table, codes in random order" : "unkeyed table", records, seconds, records / seconds);
  std::printf("record size %d bytes, block size %d bytes, %d records per block, %d blocks\n", reader.Header().recordSize,
              reader.Header().blockSize, reader.Header().RecordsPerBlock(), reader.Header().fileBlocks);
  std::printf("file size %ju bytes; records x record size %.0f bytes; ratio %.3f\n", static_cast<uintmax_t>(size), data,
              size / data);
  if (keyed) {
    const auto rows = reader.ReadRows();
    const bool inOrder = std::is_sorted(rows.begin(), rows.end(), [](const ParadoxRow& a, const ParadoxRow& b) {
      return a.Text("CODE_E").value_or("") < b.Text("CODE_E").value_or("");
    });
    std::printf("records in key order: %s\n", inOrder ? "yes" : "NO");
    if (!inOrder) return 1;
  }
  return reader.RecordCount() == records ? 0 : 1;
}

}  // namespace eleve

int main(int argc, char** argv) { return eleve::Main(argc, argv); }
