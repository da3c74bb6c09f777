#pragma once
// The report's near-miss school, written into a real pedagogy database: a
// level whose report lists one of each thing a school is asked to fix.

#include "SourceFixture.h"

namespace eleve {

// A class whose subject names miss by a blank (two between the words: the
// source drops a blank at the end) and by an alef form, a second class
// without students, a student whose name is longer than its column, one with
// a letter that a DOS 864 student table lacks and two orientation rows, a
// trimester row with IDMAT 17, and a student of a class that has no class
// row. Students 1 to 3; the classes' INDC are 20 and 21.
void WriteNearMissSchool(SourceFixture& source);

}  // namespace eleve
