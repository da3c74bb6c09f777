/*
 * Creates a Paradox student table and fills it with leftover rows for a later transfer to replace.
 * The column lists at the top feed both the table's layout and the list of names the transfer
 * writes, so the two cannot drift apart. WriteSampleTarget settles the key and sort order, creates
 * the file, then reopens it through the table engine to append the rows. Its random values come
 * from one generator seeded by the options.
 */
#include "SampleTarget.h"

#include <filesystem>
#include <random>

#include "common/DataError.h"
#include "paradox/ParadoxCreate.h"
#include "paradox/ParadoxTable.h"
#include "common/RegionalSettings.h"
#include "SampleTargetLayout.h"
#include "platform/FileSystem.h"

namespace eleve {

namespace {

// Columns the transfer never writes: the orientation program's own results.
const std::vector<ParadoxFieldSpec> kOwnColumns = {
    {"MOYENNE", ParadoxType::Number, 0},
    {"DECISION", ParadoxType::Alpha, 40},
    {"OBSERVATION", ParadoxType::Alpha, 60},
};

// Gives 46 + 1 + 3 + 7 + 13 = 70 names, which with the 17 identity columns make 87. The odd case
// of Na3 is deliberate: the names follow the transfer's spelling.
std::vector<std::string> MarkColumns() {
  std::vector<std::string> names;
  for (int i = 1; i <= 46; ++i) names.push_back("N" + std::to_string(i));
  names.push_back("NZ");
  for (int i = 1; i <= 3; ++i) names.push_back("NZ" + std::to_string(i));
  for (int i = 1; i <= 7; ++i) names.push_back(i == 3 ? "Na3" : "NA" + std::to_string(i));
  for (int i = 1; i <= 13; ++i) names.push_back("EX" + std::to_string(i));
  return names;
}

// CODE_E must stay first, because a keyed table takes its first column as the key. The size is
// given for Alpha columns and is 0 for the other types.
const std::vector<ParadoxFieldSpec> kIdentityColumns = {
    {"CODE_E", ParadoxType::Alpha, 20},       {"SEXE", ParadoxType::Alpha, 1},          {"nom", ParadoxType::Alpha, 30},        {"prenom", ParadoxType::Alpha, 30},
    {"class", ParadoxType::Short, 0},         {"nom francais", ParadoxType::Alpha, 60}, {"date_nais", ParadoxType::Date, 0},   {"lieu_nais", ParadoxType::Alpha, 30},
    {"adresse", ParadoxType::Alpha, 60},      {"prof_p", ParadoxType::Alpha, 30},       {"prof_m", ParadoxType::Alpha, 30},     {"nbf_m", ParadoxType::Short, 0},
    {"nbf_f", ParadoxType::Short, 0},         {"v1", ParadoxType::Alpha, 40},           {"afect_prof2", ParadoxType::Alpha, 40}, {"afect_vuvo", ParadoxType::Alpha, 40},
    {"afect_prof", ParadoxType::Alpha, 40},
};

const char* const kFamilyNames[] = {"بن علي", "بوزيد", "حمدي", "سعيدي", "قاسمي", "مرابط"};
const char* const kGivenNames[] = {"أمين", "سارة", "يوسف", "مريم", "إلياس", "خديجة"};
const char* const kPlaces[] = {"الجزائر", "وهران", "قسنطينة", "سطيف"};
const char* const kStreams[] = {"جذع مشترك علوم وتكنولوجيا", "جذع مشترك آداب", ""};

}  // namespace

// The order here is the order of the columns in the file: 17 identity, 70 marks, then the 3 own
// columns, 90 in all.
std::vector<ParadoxFieldSpec> EleveFieldSpecs() {
  std::vector<ParadoxFieldSpec> fields = kIdentityColumns;
  for (const auto& name : MarkColumns()) fields.push_back({name, ParadoxType::Number, 0});
  fields.insert(fields.end(), kOwnColumns.begin(), kOwnColumns.end());
  return fields;
}

// Leaves out kOwnColumns, and keeps the same order as the table's first 87 columns.
std::vector<std::string> EleveTransferColumns() {
  std::vector<std::string> names;
  for (const auto& field : kIdentityColumns) names.push_back(field.name);
  for (const auto& name : MarkColumns()) names.push_back(name);
  return names;
}

void WriteSampleTarget(const std::string& path, const SampleTargetOptions& options) {
  if (options.staleRows < 0) throw DataError("the number of stale rows cannot be negative");
  ParadoxCreateOptions create;
  create.codePage = 1256;
  create.sortOrder = "ANSII850";
  create.sortOrderId = 0x11;
  create.blockSize = 16384;  // as the BDE's larger Paradox 7 tables; 14 records a block
  if (options.keyed) {
    // Keyed on the student code (the first column), under the sort order
    // whose key order is byte order, so the engine can keep it.
    create.keyFields = 1;
    create.sortOrder = "ascii";
    create.sortOrderId = 0;
  }
  // Comes last so that a sort order named by the caller wins over both defaults, keyed or not.
  // sortOrderId counts only together with a name.
  if (!options.sortOrder.empty()) {
    create.sortOrder = options.sortOrder;
    create.sortOrderId = options.sortOrderId;
  }
  std::error_code ignored;
  // An unkeyed table has no .PX, so one left by an earlier keyed run would not belong to the new
  // file. Having none to delete is the normal case.
  std::filesystem::remove(platform::PathFromUtf8(path).replace_extension(".PX"), ignored);  // an earlier table's index
  CreateParadoxTable(path, EleveFieldSpecs(), create);

  // Stale rows of an earlier year, written through the engine itself.
  ParadoxTable table;
  // The texts set below are written in this form, with a point in numbers and the day before the
  // month in dates.
  table.SetRegionalSettings(RegionalSettings('.', "dd/MM/yyyy"));
  table.SetTableName(path);
  table.Open();
  std::mt19937 random(options.seed);
  // The list is taken by reference, since an array passed by value would become a pointer and lose
  // the size that std::size needs.
  const auto pick = [&random](const auto& list) { return list[random() % std::size(list)]; };
  for (int row = 1; row <= options.staleRows; ++row) {
    table.Append();
    // Adding 1000 and cutting the first digit pads the row number to three digits: row 1 becomes
    // 1001, then 001, and the code is 99999001.
    table.FieldByName("CODE_E").SetAsString("99999" + std::to_string(1000 + row).substr(1));
    table.FieldByName("SEXE").SetAsString(random() % 2 ? "1" : "2");
    table.FieldByName("nom").SetAsString(pick(kFamilyNames));
    table.FieldByName("prenom").SetAsString(pick(kGivenNames));
    table.FieldByName("class").SetAsInteger(1 + static_cast<int>(random() % 4));
    table.FieldByName("nom francais").SetAsString("ANCIEN ELEVE " + std::to_string(row));
    table.FieldByName("date_nais").SetAsString(std::to_string(1 + random() % 28) + "/" + std::to_string(1 + random() % 12) + "/2009");
    table.FieldByName("lieu_nais").SetAsString(pick(kPlaces));
    table.FieldByName("nbf_m").SetAsInteger(static_cast<int>(random() % 4));
    table.FieldByName("nbf_f").SetAsInteger(static_cast<int>(random() % 4));
    table.FieldByName("afect_vuvo").SetAsString(pick(kStreams));
    // About a third of the marks are left unset. The part after the point is not padded, so 12 and
    // 5 give 12.5, the same mark as 12 and 50.
    for (const auto& name : MarkColumns())
      if (random() % 3 != 0) table.FieldByName(name).SetAsString(std::to_string(random() % 20) + "." + std::to_string(random() % 100));
    // From 8.5 to 17.5, drawn on its own and not computed from the marks above. This column and
    // DECISION are outside the transfer's list.
    table.FieldByName("MOYENNE").SetAsString(std::to_string(8 + random() % 10) + ".5");
    table.FieldByName("DECISION").SetAsString("ينتقل");
    table.Post();
  }
  table.Close();
}

}  // namespace eleve
