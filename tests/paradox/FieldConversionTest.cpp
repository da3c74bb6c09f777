// Setting columns of every type from text and from an integer: what is stored
// (read back by our reader and by pxlib) and the field layer's failure texts.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/DataError.h"
#include "IconvBytes.h"
#include "paradox/ParadoxCreate.h"
#include "paradox/ParadoxReader.h"
#include "paradox/ParadoxTable.h"
#include "PxlibTable.h"
#include "common/RegionalSettings.h"
#include "TempDir.h"

namespace eleve {

namespace {

// The order here is the column order in the file, and the pxlib test relies on it by index: row[3]
// is Number, row[6] is Flag and row[9] is Na3. The third value is the width of Alpha in bytes of
// the code page and the number of decimals of Exact, so inserting or resizing a column changes
// expected values further down.
const std::vector<ParadoxFieldSpec> kColumns = {
    {"Alpha", ParadoxType::Alpha, 10}, {"Whole", ParadoxType::Short, 0},   {"Big", ParadoxType::Long, 0},      {"Number", ParadoxType::Number, 0}, {"Money", ParadoxType::Money, 0},
    {"Day", ParadoxType::Date, 0},    {"Flag", ParadoxType::Logical, 0},    {"Exact", ParadoxType::Bcd, 2},    {"Clock", ParadoxType::Time, 0},  {"Na3", ParadoxType::Number, 0},
};

// A table with one column of each type in code page 1256, open for appending,
// read with the decimal comma and day/month/year dates.
class ConversionTable : public ::testing::Test {
 protected:
  // Each test starts with an appended record that is not yet posted, so it can set columns at
  // once. The comma and the day-first pattern decide which texts the cases below expect to be
  // taken or refused.
  void SetUp() override {
    ParadoxCreateOptions options;
    options.codePage = 1256;
    CreateParadoxTable(path_, kColumns, options);
    table_.SetRegionalSettings(RegionalSettings(',', "dd/MM/yyyy"));
    table_.SetTableName(path_);
    table_.Open();
    table_.Append();
  }

  // Posts the record and reads the one column back with our reader.
  std::optional<std::string> PostAndRead(const std::string& column) {
    // The table is closed before the reader opens the same path, so the result comes from the file
    // and not from the record in memory. After this call no more columns can be set, but a test
    // may read further columns through a reader of its own.
    table_.Post();
    table_.Close();
    const auto rows = ParadoxReader(path_).ReadRows();
    // An ASSERT cannot be used in a function that returns a value. If no row was written, at(0)
    // throws instead of reading past the end.
    EXPECT_EQ(rows.size(), 1u);
    return rows.at(0).Text(column);
  }

  // The path is built from the folder, so dir_ has to be declared before path_. Members are
  // destroyed in reverse order, which also means the table goes before its folder does.
  TempDir dir_;
  std::string path_ = dir_.File("CONV.DB");
  ParadoxTable table_;
};

// The column name may differ in case from the table's own, as "na3" does. A stored value of
// std::nullopt means the column is blank, which is not the same as an empty text or a zero.
struct TextCase {
  const char* column;
  std::string input;
  std::optional<std::string> stored;  // as our reader gives it back
};

// ConversionTable already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TextConversion : public ConversionTable, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextConversion, StoresTheConvertedValue) {
  const TextCase& c = GetParam();
  table_.FieldByName(c.column).SetAsString(c.input);
  EXPECT_EQ(PostAndRead(c.column), c.stored);
}

// Width counts bytes of the code page, not of UTF-8: the ten characters kept of the Arabic name
// take 19 bytes in UTF-8 but 10 in the table. Empty text gives a blank in Alpha, Whole, Number and
// Day, while "0" stays a real zero. Whole numbers may carry leading spaces, a plus sign or leading
// zeros, so "  -007" is stored as -7.
INSTANTIATE_TEST_SUITE_P(
    EveryType, TextConversion,
    ::testing::Values(
        TextCase{"Alpha", "abc", "abc"}, TextCase{"Alpha", "", std::nullopt},
        TextCase{"Alpha", "محمد أمين", "محمد أمين"},
        TextCase{"Alpha", "abcdefghijklmnop", "abcdefghij"},             // cut at the width
        TextCase{"Alpha", "عبد القادر بن", "عبد القادر"},                  // cut at 10 bytes of code page 1256
        TextCase{"Alpha", "日本x", "??x"},                                  // missing from the code page
        TextCase{"Alpha", "élève", "élève"},                              // French letters of code page 1256
        TextCase{"Whole", "12", "12"}, TextCase{"Whole", "  -007", "-7"}, TextCase{"Whole", "+32767", "32767"},
        TextCase{"Whole", "-32767", "-32767"}, TextCase{"Whole", "", std::nullopt}, TextCase{"Whole", "0", "0"},
        TextCase{"Big", "2147483647", "2147483647"}, TextCase{"Big", "-2147483647", "-2147483647"},
        TextCase{"Number", "12,5", "12.5"}, TextCase{"Number", "-0,25", "-0.25"}, TextCase{"Number", "", std::nullopt},
        TextCase{"Number", "0", "0"}, TextCase{"Number", "1E3", "1000"}, TextCase{"na3", "15,75", "15.75"},
        TextCase{"Money", "-3,25", "-3.25"}, TextCase{"Day", "14/03/2009", "2009-03-14"},
        TextCase{"Day", "1/1/0001", "0001-01-01"}, TextCase{"Day", "29/02/2000", "2000-02-29"},
        TextCase{"Day", "31/12/9999", "9999-12-31"}, TextCase{"Day", "", std::nullopt},
        TextCase{"Flag", "true", "true"}, TextCase{"Flag", "False", "false"}, TextCase{"Exact", "1,5", "1.50"},
        TextCase{"Exact", "-12,345", "-12.34"}, TextCase{"Exact", "0", "0.00"}, TextCase{"Clock", "10:30:05", "10:30:05"}));

struct FailureCase {
  const char* column;
  std::string input;
  std::string message;
};

class TextFailure : public ConversionTable, public ::testing::WithParamInterface<FailureCase> {};

// FAIL returns from the test, so the check for a blank column runs only after a DataError was
// caught. An exception of another type escapes and fails the test as well.
TEST_P(TextFailure, RaisesTheFieldLayersText) {
  const FailureCase& c = GetParam();
  try {
    table_.FieldByName(c.column).SetAsString(c.input);
    FAIL() << "no failure for '" << c.input << "'";
  } catch (const DataError& error) {
    EXPECT_EQ(std::string(error.what()), c.message);
  }
  // The post has to succeed after the refusal: a failed set leaves the appended record usable and
  // writes no part of the value into it.
  EXPECT_EQ(PostAndRead(c.column), std::nullopt) << "a refused value must leave the column blank";
}

// Whole numbers fail in two ways. Text that does not parse as a 32-bit integer is quoted in the
// message, so 99999999999 counts as invalid; 40000 parses and is then refused by the range of
// Whole. The lowest 32-bit value is outside Big's range because, with its sign bit flipped for
// storage, it would be four zero bytes, which is a blank. Messages use the table's spelling of the
// name, so "NUMBER" is reported as 'Number', and date messages name no field.
INSTANTIATE_TEST_SUITE_P(
    FieldLayerTexts, TextFailure,
    ::testing::Values(
        FailureCase{"Whole", "12a", "'12a' is not a valid integer value for field 'Whole'"},
        FailureCase{"Whole", "1,5", "'1,5' is not a valid integer value for field 'Whole'"},
        FailureCase{"Whole", "40000", "40000 is not a valid value for field 'Whole'. The allowed range is -32767 to 32767"},
        FailureCase{"Whole", "-32768", "-32768 is not a valid value for field 'Whole'. The allowed range is -32767 to 32767"},
        FailureCase{"Big", "99999999999", "'99999999999' is not a valid integer value for field 'Big'"},
        FailureCase{"Big", "-2147483648",
                    "-2147483648 is not a valid value for field 'Big'. The allowed range is -2147483647 to 2147483647"},
        FailureCase{"Number", "12.5", "'12.5' is not a valid floating point value for field 'Number'"},
        FailureCase{"Number", "abc", "'abc' is not a valid floating point value for field 'Number'"},
        FailureCase{"NUMBER", "1 000", "'1 000' is not a valid floating point value for field 'Number'"},
        FailureCase{"Money", "12,5 DA", "'12,5 DA' is not a valid floating point value for field 'Money'"},
        FailureCase{"Day", "31/02/2009", "''31/02/2009'' is not a valid date"},
        FailureCase{"Day", "2009-03-14x", "''2009-03-14x'' is not a valid date"},
        FailureCase{"Day", "demain", "''demain'' is not a valid date"}));

// The message selects the path: empty means the value must be stored, otherwise the call must
// throw exactly that text and stored must be std::nullopt.
struct IntegerCase {
  const char* column;
  int32_t value;
  std::optional<std::string> stored;
  std::string message;  // empty when the value is taken
};

class IntegerConversion : public ConversionTable, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerConversion, StoresOrRefusesTheInteger) {
  const IntegerCase& c = GetParam();
  if (c.message.empty()) {
    table_.FieldByName(c.column).SetAsInteger(c.value);
  } else {
    try {
      table_.FieldByName(c.column).SetAsInteger(c.value);
      FAIL() << "no failure for " << c.value;
    } catch (const DataError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  // Both paths end here, so a refused integer is also checked to have left the column blank.
  EXPECT_EQ(PostAndRead(c.column), c.stored);
}

// An integer set on Alpha is cut like any text and raises no failure: -1234567890 has 11
// characters, so the last digit is lost at width 10. Exact pads to its two decimals, giving 12.00.
// Day refuses an integer because of its type, so its message gives no range.
INSTANTIATE_TEST_SUITE_P(
    AsInteger, IntegerConversion,
    ::testing::Values(
        IntegerCase{"Whole", 5, "5", ""}, IntegerCase{"Whole", -32767, "-32767", ""},
        IntegerCase{"Whole", 32768, std::nullopt, "32768 is not a valid value for field 'Whole'. The allowed range is -32767 to 32767"},
        IntegerCase{"Big", 123456789, "123456789", ""}, IntegerCase{"Alpha", 42, "42", ""},
        IntegerCase{"Alpha", -1234567890, "-123456789", ""}, IntegerCase{"Number", 7, "7", ""},
        IntegerCase{"Money", -3, "-3", ""}, IntegerCase{"Exact", 12, "12.00", ""},
        IntegerCase{"Day", 20090314, std::nullopt, "Cannot access field 'Day' as type Integer"}));

// Setting empty text must clear the 12.5 set before it, not leave it in place. "Alpha" and "alpha"
// have to reach the same column, or "first" would survive.
TEST_F(ConversionTable, AColumnSetTwiceKeepsTheLastValue) {
  table_.FieldByName("Number").SetAsString("12,5");
  table_.FieldByName("Number").SetAsString("");
  table_.FieldByName("Alpha").SetAsString("first");
  table_.FieldByName("alpha").SetAsString("second");
  EXPECT_EQ(PostAndRead("Number"), std::nullopt);
  EXPECT_EQ(ParadoxReader(path_).ReadRows().at(0).Text("Alpha"), "second");
}

// The message begins with the name of the table object, which the fixture never sets, and not with
// the file's path. Found columns report the spelling they were created with, whatever case was
// asked for.
TEST_F(ConversionTable, AnUnknownColumnNamesTheTableObject) {
  try {
    table_.FieldByName("nothere");
    FAIL() << "an unknown column was found";
  } catch (const DataError& error) {
    EXPECT_EQ(std::string(error.what()), "Table1: Field 'nothere' not found");
  }
  EXPECT_EQ(table_.FieldByName("NA3").FieldName(), "Na3");
  EXPECT_EQ(table_.FieldByName("na3").FieldName(), "Na3");
}

// Every type we write, read back by pxlib.
TEST_F(ConversionTable, PxlibReadsEveryTypeWeWrite) {
  const std::string arabic = "سعيد";
  table_.FieldByName("Alpha").SetAsString(arabic);
  table_.FieldByName("Whole").SetAsString("-123");
  table_.FieldByName("Big").SetAsString("1234567");
  table_.FieldByName("Number").SetAsString("12,75");
  table_.FieldByName("Money").SetAsString("-0,5");
  table_.FieldByName("Day").SetAsString("14/03/2009");
  table_.FieldByName("Flag").SetAsString("true");
  table_.FieldByName("Exact").SetAsString("-4,25");
  table_.FieldByName("Clock").SetAsString("07:08:09");
  table_.Post();
  // The second record sets Flag alone, to show that a stored false differs from a blank and that
  // nothing carries over from the first record.
  table_.Append();
  table_.FieldByName("Flag").SetAsString("false");
  table_.Post();
  table_.Close();

  PxlibTable pxlib(path_);
  const std::vector<PxlibRow> rows = pxlib.Rows();
  ASSERT_EQ(rows.size(), 2u);
  const PxlibRow& row = rows[0];
  // Alpha values come from pxlib as the bytes in the file, so the expected text is converted to
  // code page 1256 first.
  EXPECT_EQ(row[0], IconvBytes(arabic, 1256));
  EXPECT_EQ(row[1], "-123");
  EXPECT_EQ(row[2], "1234567");
  // Numbers are compared as doubles, so the way pxlib's text spells them does not matter.
  EXPECT_EQ(std::stod(*row[3]), 12.75);
  EXPECT_EQ(std::stod(*row[4]), -0.5);
  ASSERT_TRUE(row[5]);
  // PxlibTable puts the raw number in brackets after a date or time, so only the leading 10
  // characters, or 8 for the time, are compared.
  EXPECT_EQ(row[5]->substr(0, 10), "2009-03-14");
  EXPECT_EQ(row[6], "1");
  ASSERT_TRUE(row[7]);
  EXPECT_EQ(std::stod(*row[7]), -4.25);
  ASSERT_TRUE(row[8]);
  EXPECT_EQ(row[8]->substr(0, 8), "07:08:09");
  EXPECT_EQ(row[9], std::nullopt);
  EXPECT_EQ(rows[1][6], "0");
  for (size_t i = 0; i < rows[1].size(); ++i) {
    if (i != 6) {
      EXPECT_EQ(rows[1][i], std::nullopt) << "column " << i << " of a blank record";
    }
  }
  // Checked last because pxlib can report errors while records are being read, not only on
  // opening.
  EXPECT_TRUE(pxlib.Errors().empty());
}

}  // namespace

}  // namespace eleve
