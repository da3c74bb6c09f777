#include "NearMissSchool.h"

#include <string>
#include <vector>

namespace eleve {

namespace {

// The level's exam slots: every exam subject but drawing (9) and music (25);
// slot 10 names Amazigh, which has no exam column.
const std::vector<std::string> kExamSlots = {
    "اللغة العربية", "رياضيات",           "الفيزياء",          "علوم الطبيعة والحياة",
    "اللغة الفرنسية", "الإنجليزية",        "التربية الإسلامية", "التربية المدنية",
    "التاريخ والجغرافيا", "أمازيغية", "التربية البدنية", "الإعلام الآلي"};

SourceFixture::Student Student(int id, int indc) {
  SourceFixture::Student s;
  s.id = id;
  s.inde = id;
  s.indc = indc;
  s.nom = "طالب" + std::to_string(id);
  return s;
}

}  // namespace

void WriteNearMissSchool(SourceFixture& source) {
  source.AddLevel(kExamSlots);
  source.AddClass(1, 20, "4م1", {"التربية  البدنية", "الاجتماعيات", "اللغة العربية"});
  source.AddClass(2, 21, "4م2", {"رياضيات"});
  SourceFixture::Student first = Student(1, 20);
  first.nom = "عبد الرحمان بن محمد الأمين بن عبد القادر";  // 40 letters, the column holds 30
  source.AddStudent(first);
  source.AddTrimester(1, 1, 12, 13, 14);  // MA1: a name of no subject, nothing written
  source.AddTrimester(1, 3, 11, 12, 13);  // MA3: Arabic
  source.AddTrimester(1, 17, 9, 9, 9);    // no class subject number
  SourceFixture::Student second = Student(2, 20);
  second.prenom = "Hélène";
  source.AddStudent(second);
  source.Exec("INSERT INTO ORIENT (ID) VALUES (2)");  // a second orientation row
  source.AddStudent(Student(3, 99));                  // class 99 has no class row
}

}  // namespace eleve
