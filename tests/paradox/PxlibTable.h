#pragma once
// An independent reader for the tests: opens a Paradox table with pxlib and
// gives every record's values as pxlib decodes them, so the tests check what
// our engine wrote with code that is not ours.

#include <optional>
#include <string>
#include <vector>

struct px_doc;  // pxlib's document, declared in its own header

namespace eleve {

struct PxlibField {
  std::string name;
  int type = 0;
  int length = 0;
  int decimals = 0;
};

using PxlibRow = std::vector<std::optional<std::string>>;

class PxlibTable {
 public:
  // std::runtime_error when pxlib cannot open the file or reports an error.
  explicit PxlibTable(const std::string& path);
  ~PxlibTable();
  PxlibTable(const PxlibTable&) = delete;
  PxlibTable& operator=(const PxlibTable&) = delete;

  int RecordCount() const;
  const std::vector<PxlibField>& Fields() const { return fields_; }

  // Every record in pxlib's order. Values: alpha and bytes as the raw bytes of
  // the file, whole numbers in decimal, numbers/money/timestamps as the double
  // with 17 digits, dates "Y-m-d" and times "H:i:s" by pxlib's own
  // conversion, logical as the stored byte, BCD as pxlib's text; nullopt
  // for blank values and blob columns.
  std::vector<PxlibRow> Rows();

  // Errors pxlib reported so far.
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  ::px_doc* doc_ = nullptr;
  std::vector<PxlibField> fields_;
  std::vector<std::string> errors_;
};

}  // namespace eleve
