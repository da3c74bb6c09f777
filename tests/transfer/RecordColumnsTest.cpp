// Every column of the student record, end to end: a student written into a
// real pedagogy database, transferred, and read back from the Paradox file.
// The expected values are worked out by hand from the rules of the record.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/DataError.h"
#include "RunTestSupport.h"

namespace eleve {

namespace {

std::string Shown(const ParadoxRow& row, const std::string& column) {
  return row.Text(column).value_or("");
}

// The level's twelve exam slots: subject 1 twice (slot 2 wins over slot 12),
// subject 26 in slot 10 (no column), subjects 14, 10 and 25 in no slot.
const std::vector<std::string> kExamSlots = {
    "اللغة العربية",        // 1: subject 4
    "رياضيات",              // 2: subject 1
    "الفيزياء",             // 3: subject 2
    "علوم الطبيعة والحياة", // 4: subject 3
    "اللغة الفرنسية",       // 5: subject 7
    "الإنجليزية",           // 6: subject 8
    "التربية الإسلامية",    // 7: subject 6
    "التربية المدنية",      // 8: subject 24
    "التاريخ والجغرافيا",   // 9: subject 5
    "أمازيغية",             // 10: subject 26
    "تربية فنية",           // 11: subject 9
    "الرياضيات",            // 12: subject 1 again
};

// The class's sixteen subject names, which the trimester rows point at.
const std::vector<std::string> kClassSubjects = {
    "رياضيات",        // 1: subject 1
    "اللغة العربية",  // 2: subject 4
    "فيزياء",         // 3: subjects 2 and 23, so 2
    "علوم طبيعية",    // 4: subject 3
    "رسم صناعي",      // 5: subjects 9 and 21, so 9
    "فلسفة",          // 6: subject 11, no columns
    "الفرنسية",       // 7: subject 7
    "الإنجليزية",     // 8: subject 8
    "علوم إسلامية",   // 9: subject 6
    "تربية مدنية",    // 10: subject 24
    "تاريخ وجغرافيا", // 11: subject 5
    "إعلام آلي",      // 12: subject 14
    "موسيقى",         // 13: subject 25
    "تربية بدنية",    // 14: subject 10
    "امازيغية",       // 15: subject 26
    "الرياضيات",      // 16: subject 1
};

SourceFixture::Student Amina() {
  SourceFixture::Student s;
  s.id = 101;
  s.inde = 1;
  s.indc = 10;
  s.nom = "بن علي";
  s.prenom = "أمينة";
  s.nom_fr = "BENALI";
  s.prenom_fr = "Amina";
  s.sex = "أ";
  s.daten = CivilDateTime{2010, 3, 14};
  s.lieun = "وهران";
  s.foncp = "معلم";
  s.foncm = "طبيبة";
  s.adres1 = "حي النصر 12";
  s.fre_g = 2;
  s.fre_f = 1;
  s.rag = "12";
  s.ragm = "04";
  s.ragp = "3";
  s.bacbef = {11.5, 14.25, 9, 12.75, std::nullopt, 7.5, 13, 15.5, 10.25, 18, 8.5, 19.75};
  s.m = {13.5, 12, -1, 15.25, 0, 11.75, 9.5, 16.5, 14, 17, 10.5, std::nullopt, 8.25, 12.34};
  return s;
}

void AddAminasTrimesters(SourceFixture& source) {
  source.AddTrimester(101, 2, 12.5, 13, 14.25);      // Arabic
  source.AddTrimester(101, 3, 9, 10.5, -2);          // physics
  source.AddTrimester(101, 5, 15, 16, 17);           // drawing, through the shared name
  source.AddTrimester(101, 6, 11, 11, 11);           // philosophy: nothing
  source.AddTrimester(101, 0, 1, 1, 1);              // out of range
  source.AddTrimester(101, 17, 2, 2, 2);             // out of range
  source.AddTrimester(101, -1, 3, 3, 3);             // out of range
  source.AddTrimester(101, 1, 8, 9, 10);             // mathematics...
  source.AddTrimester(101, 16, 11.25, 12.5, std::nullopt);  // ...overwritten by the later row
  source.AddTrimester(101, 15, 14, 15, 16);          // Amazigh
  source.AddTrimester(101, 7, 13.33, 0, 7.5);        // French
  source.AddTrimester(102, 12, 19, 19, 19);          // another student's row
}

TEST(RecordColumns, EveryColumnOfAStudentHoldsTheValueWorkedOutByHand) {
  RunSetting setting;
  setting.Source().AddLevel(kExamSlots);
  setting.Source().AddClass(1, 10, "4م1", kClassSubjects);
  setting.Source().AddStudent(Amina());
  AddAminasTrimesters(setting.Source());
  setting.Start();

  const std::vector<ParadoxRow> rows = TargetRows(setting.targetPath);
  ASSERT_EQ(rows.size(), 1u);
  const std::map<std::string, std::string> expected = {
      // Identity.
      {"CODE_E", "123450001"},
      {"SEXE", "2"},
      {"nom", "بن علي"},
      {"prenom", "أمينة"},
      {"class", "1"},
      {"nom francais", "Amina BENALI"},
      {"date_nais", "2010-03-14"},
      {"lieu_nais", "وهران"},
      {"adresse", "حي النصر 12"},
      {"prof_p", "معلم"},
      {"prof_m", "طبيبة"},
      {"nbf_m", "2"},
      {"nbf_f", "1"},
      {"v1", "علوم وتكنولوجيا"},
      {"afect_prof2", "آداب"},
      {"afect_vuvo", "تكوين مهني"},
      {"afect_prof", "تعليم مهني"},
      // Annual averages.
      {"N13", "15.25"},
      {"NZ", "8.25"},
      {"N24", "0"},
      {"N28", "11.75"},
      {"NA2", "16.5"},
      {"NA1", "14"},
      {"N20", "9.5"},
      {"N1", "13.5"},
      {"N9", "12"},
      {"N5", ""},  // a negative average
      {"Na3", "0"},
      {"NA4", "10.5"},
      {"NA6", "0"},  // a missing average
      {"NA5", "17"},
      {"NA7", "12.34"},
      // Exam marks.
      {"EX1", "14.25"},
      {"EX2", "9"},
      {"EX3", "12.75"},
      {"EX4", "11.5"},
      {"EX5", "15.5"},
      {"EX6", "10.25"},
      {"EX7", "0"},  // a missing mark
      {"EX8", "7.5"},
      {"EX9", "13"},
      {"EX10", ""},
      {"EX11", "8.5"},
      {"EX12", ""},
      {"EX13", ""},
      // Trimester averages of the subjects the student's rows name...
      {"N14", "12.5"}, {"N15", "13"}, {"N16", "14.25"},
      {"N6", "9"}, {"N7", "10.5"}, {"N8", ""},
      {"N38", "15"}, {"N39", "16"}, {"N40", "17"},
      {"N2", "11.25"}, {"N3", "12.5"}, {"N4", "0"},
      {"NZ1", "14"}, {"NZ2", "15"}, {"NZ3", "16"},
      {"N25", "13.33"}, {"N26", "0"}, {"N27", "7.5"},
      // ...and of those they do not name, left as the new record had them.
      {"N10", ""}, {"N11", ""}, {"N12", ""},
      {"N17", ""}, {"N18", ""}, {"N19", ""},
      {"N21", ""}, {"N22", ""}, {"N23", ""},
      {"N29", ""}, {"N30", ""}, {"N31", ""},
      {"N32", ""}, {"N33", ""}, {"N34", ""},
      {"N35", ""}, {"N36", ""}, {"N37", ""},
      {"N41", ""}, {"N42", ""}, {"N43", ""},
      {"N44", ""}, {"N45", ""}, {"N46", ""},
  };
  ASSERT_EQ(expected.size(), 87u);
  for (const auto& [column, value] : expected) {
    EXPECT_EQ(Shown(rows[0], column), value) << column;
  }
}

TEST(RecordColumns, WithoutALevelRowNoExamMarkIsTransferred) {
  RunSetting setting;  // no TOTB row at the level: every slot name reads empty
  setting.Source().AddLevel({"رياضيات"}, 54);
  setting.Source().AddClass(1, 10, "4م1", {});
  SourceFixture::Student s = Amina();
  setting.Source().AddStudent(s);
  setting.Start();
  const std::vector<ParadoxRow> rows = TargetRows(setting.targetPath);
  ASSERT_EQ(rows.size(), 1u);
  for (int n = 1; n <= 13; ++n) {
    EXPECT_EQ(Shown(rows[0], "EX" + std::to_string(n)), "") << n;
  }
  EXPECT_EQ(Shown(rows[0], "N1"), "13.5");
}

// Identity columns over a table of students: sex, French names and streams.
struct IdentityCase {
  const char* sex;
  const char* prenomFr;
  const char* nomFr;
  const char* rag;
  const char* ragm;
  const char* ragp;
  // Expected SEXE, nom francais, v1, afect_prof2, afect_vuvo, afect_prof.
  std::vector<std::string> shown;
};

TEST(RecordColumns, IdentityColumnsFollowTheirRules) {
  const IdentityCase cases[] = {
      {"أ", "", "", "", "", "", {"2", " ", "", "", "", ""}},
      {"", "Amina", "", "3", "13", "0", {"1", "Amina ", "تعليم مهني", "", "", ""}},
      {"ا", "", "Benali", "52", "ب", "2", {"1", " Benali", "", "آداب", "", "آداب"}},
      {"ذ", "Ali", "Saidi", "12", "4", " 1", {"1", "Ali Saidi", "علوم وتكنولوجيا", "آداب", "تكوين مهني",
                                          "علوم وتكنولوجيا"}},
      // A trailing blank is gone once read, so "2 " reads as 2.
      {"أأ", "", "", "4x", "+3", "2 ", {"1", " ", "تكوين مهني", "", "تعليم مهني", "آداب"}},
  };
  RunSetting setting;
  setting.Source().AddLevel({});
  setting.Source().AddClass(1, 10, "4م1", {});
  int id = 0;
  for (const IdentityCase& c : cases) {
    ++id;
    SourceFixture::Student s = PlainStudent(id, id, 10);
    s.sex = c.sex;
    s.prenom_fr = c.prenomFr;
    s.nom_fr = c.nomFr;
    s.rag = c.rag;
    s.ragm = c.ragm;
    s.ragp = c.ragp;
    setting.Source().AddStudent(s);
  }
  setting.Start();
  const std::vector<ParadoxRow> rows = TargetRows(setting.targetPath);
  ASSERT_EQ(rows.size(), std::size(cases));
  const char* columns[] = {"SEXE", "nom francais", "v1", "afect_prof2", "afect_vuvo", "afect_prof"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t k = 0; k < std::size(columns); ++k) {
      EXPECT_EQ(Shown(rows[i], columns[k]), cases[i].shown[k]) << "student " << i + 1 << " " << columns[k];
    }
  }
}

// ---------------------------------------------------------------------------
// Failures inside the record.

TEST(RecordColumns, AFailureInTheThirdStudentLeavesExactlyTwoRecords) {
  // Only the third student has a music trimester row, and the table has no
  // column for its first trimester.
  RunSetting setting(RunSetting::Target::OwnTable, {"N44"});
  setting.Source().AddLevel({});
  setting.Source().AddClass(1, 10, "4م1", kClassSubjects);
  for (int id = 1; id <= 4; ++id) setting.Source().AddStudent(PlainStudent(id, id, 10));
  setting.Source().AddTrimester(1, 1, 10, 11, 12);
  setting.Source().AddTrimester(3, 13, 14, 15, 16);
  try {
    setting.Start();
    FAIL() << "the run went through a column the table lacks";
  } catch (const DataError& failure) {
    EXPECT_STREQ(failure.what(), "Table1: Field 'N44' not found");
  }
  const std::vector<ParadoxRow> rows = TargetRows(setting.targetPath);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Shown(rows[0], "CODE_E"), "123450001");
  EXPECT_EQ(Shown(rows[1], "CODE_E"), "123450002");
  EXPECT_EQ(Shown(rows[0], "N2"), "10");
  // The run stopped in the class: status of the class, two steps, Start off.
  EXPECT_EQ(setting.view.Only("status:").back(), "status:" + kClassStatus + "4م1");
  EXPECT_EQ(setting.view.barPosition, 2);
  EXPECT_EQ(setting.view.Only("start:"), std::vector<std::string>{"start:0"});
}

TEST(RecordColumns, AValueTheColumnCannotTakeStopsTheRunAtThatStudent) {
  RunSetting setting;
  setting.Source().AddLevel({});
  setting.Source().AddClass(1, 10, "4م1", {});
  for (int id = 1; id <= 3; ++id) {
    SourceFixture::Student s = PlainStudent(id, id, 10);
    s.fre_g = id == 3 ? 40000 : id;  // beyond a short integer column
    setting.Source().AddStudent(s);
  }
  EXPECT_THROW(setting.Start(), DataError);
  const std::vector<ParadoxRow> rows = TargetRows(setting.targetPath);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Shown(rows[1], "nbf_m"), "2");
}

struct BirthCase {
  const char* what;
  std::vector<std::string> omit;
  std::optional<CivilDateTime> daten;
  std::string shown;
};

TEST(RecordColumns, TheDateOfBirthNeverStopsTheRun) {
  const BirthCase cases[] = {
      {"a plain date", {}, CivilDateTime{2009, 12, 31}, "2009-12-31"},
      {"no date", {}, std::nullopt, ""},
      {"a date with a time of day, which the date column refuses", {},
       CivilDateTime{2010, 5, 6, 10, 30, 0}, ""},
      {"no column for it", {"date_nais"}, CivilDateTime{2010, 5, 6}, "(none)"},
  };
  for (const BirthCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunSetting setting(RunSetting::Target::OwnTable, c.omit);
    setting.Source().AddLevel({});
    setting.Source().AddClass(1, 10, "4م1", {});
    SourceFixture::Student s = PlainStudent(1, 1, 10);
    s.daten = c.daten;
    s.lieun = "سطيف";
    setting.Source().AddStudent(s);
    setting.Start();
    const std::vector<ParadoxRow> rows = TargetRows(setting.targetPath);
    ASSERT_EQ(rows.size(), 1u);
    if (c.omit.empty()) {
      EXPECT_EQ(Shown(rows[0], "date_nais"), c.shown);
    }
    // The columns after it are written all the same.
    EXPECT_EQ(Shown(rows[0], "lieu_nais"), "سطيف");
    EXPECT_EQ(Shown(rows[0], "NA7"), "0");
  }
}

TEST(RecordColumns, TheSampleProgramsTableTakesEveryColumn) {
  RunSetting setting(RunSetting::Target::SampleTable);
  setting.Source().AddLevel(kExamSlots);
  setting.Source().AddClass(1, 10, "4م1", kClassSubjects);
  setting.Source().AddStudent(Amina());
  AddAminasTrimesters(setting.Source());
  setting.Start();
  const std::vector<ParadoxRow> rows = TargetRows(setting.targetPath);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Shown(rows[0], "CODE_E"), "123450001");
  EXPECT_EQ(Shown(rows[0], "nom"), "بن علي");
  EXPECT_EQ(Shown(rows[0], "N2"), "11.25");
  EXPECT_EQ(Shown(rows[0], "EX1"), "14.25");
}

}  // namespace

}  // namespace eleve
