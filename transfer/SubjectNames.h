#pragma once
// The 26 subjects of the pedagogy program, each with its five accepted name
// variants, the test that tells whether a name read from the source is one of
// them, and the memory of which subject each name of a row turned out to be.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eleve {

// SubjectNames[k - 1][v - 1] is variant v of subject k (UTF-8, stored exactly as
// the pedagogy program spells it: blanks, article and letter forms included).
extern const std::array<std::array<std::string_view, 5>, 26> SubjectNames;

// True when name equals one of the five variants of subject k (1..26) exactly:
// no trimming, no case folding, no normalisation. False for any other k.
bool MatchSubject(uint8_t k, std::string_view name);

// The exam slot (1..12) of each subject in the level's row (`TOTB`), whose
// slot n names its subject in column BACBEFMn. A subject's slot is looked for
// once, by the same reads in the same order as without this memory, so a
// missing column fails at the same point; Forget when the row may have moved.
class ExamSlots {
 public:
  static constexpr int kCount = 12;

  ExamSlots() { Forget(); }
  void Forget() { slot_.fill(-1); }

  // The first slot n whose name, nameOfSlot(n), is one of subject k's names; 0: none.
  template <class NameOfSlot>
  int SlotOf(uint8_t k, NameOfSlot&& nameOfSlot) {
    if (slot_[k] >= 0) return slot_[k];
    int slot = 0;  // kept only once the search is over: a read may fail
    for (int n = 1; n <= kCount; ++n) {
      if (MatchSubject(k, nameOfSlot(n))) {
        slot = n;
        break;
      }
    }
    slot_[k] = static_cast<int8_t>(slot);
    return slot;
  }

 private:
  std::array<int8_t, 256> slot_;  // by subject number; -1: not looked for yet
};

// Which of a list of subjects each of a class's subject names (MA1..MA16 of
// `TotC`'s row) is. Each number's name is read and matched once; Forget when
// the class row moves.
class ClassSubjects {
 public:
  static constexpr int kCount = 16;

  ClassSubjects() { Forget(); }
  void Forget() { found_.fill(kUnknown); }

  // For number 1..16: the index in subjects of the first subject that
  // nameOfNumber(number) names, or -1 when it names none of them.
  template <size_t N, class NameOfNumber>
  int IndexOf(int number, const std::array<uint8_t, N>& subjects, NameOfNumber&& nameOfNumber) {
    int8_t& known = found_[static_cast<size_t>(number)];
    if (known == kUnknown) {
      const std::string name = nameOfNumber(number);  // kept only once read: a read may fail
      known = kNone;
      for (size_t i = 0; i < N; ++i) {
        if (MatchSubject(subjects[i], name)) {
          known = static_cast<int8_t>(i);
          break;
        }
      }
    }
    return known == kNone ? -1 : known;
  }

 private:
  static constexpr int8_t kUnknown = -1;
  static constexpr int8_t kNone = -2;
  std::array<int8_t, kCount + 1> found_;
};

}  // namespace eleve
