#pragma once

namespace eleve {

// The five fixed statements the transfer runs on the pedagogy database.

namespace source_statements {
extern const char* const kTotb;      // the level's row
extern const char* const kTotc;      // the classes of the level
extern const char* const kTote;      // students of class :INDC with their orient row
extern const char* const kTotn;      // trimester rows of student :ID
extern const char* const kCount;     // toteleve: the students of the level
}  // namespace source_statements

}  // namespace eleve
