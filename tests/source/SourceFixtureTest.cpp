/*
 * Passes when the fixture can create a database file and insert a level, a class, a student and a
 * trimester row without throwing.
 */
#include <gtest/gtest.h>

#include "SourceFixture.h"
#include "TempDir.h"

TEST(SourceFixture, Smoke) {
  TempDir dir;
  SourceFixture f(dir.File("data.ib"));
  f.AddLevel({"الرياضيات"});
  f.AddClass(1, 10, "4 متوسط 1", {"اللغة العربية", "الرياضيات"});
  SourceFixture::Student s{.id = 1, .inde = 1, .indc = 10};
  s.nom = "بن علي";
  s.daten = CivilDateTime{2012, 3, 4};
  s.m[0] = 12.5;
  f.AddStudent(s);
  f.AddTrimester(1, 1, 10.25, std::nullopt, 12.345);
  EXPECT_TRUE(std::filesystem::exists(f.Path()));
}
