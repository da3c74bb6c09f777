#pragma once
// `Table1`: a Paradox table file addressed by its path. Closed, it can be
// emptied; open (shared, read and write, under an OS lock of ours), it appends
// one record at a time: Append makes a blank record current (insert state),
// FieldByName sets its columns, and Post writes it to the file at once, so
// another reader sees it when Post returns and a crash at any moment leaves a
// valid table holding every posted record. A keyed table keeps its records
// in key order and its indexes in step after every Post. A run holds the
// table, writes a new family beside it and commits it in one step (Hold,
// BeginReplacement, CommitReplacement), so that a reader only ever sees the
// table as it was or as the run left it; the new family's index files, which
// no reader sees before then, are written once, at the commit.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/DataError.h"

namespace eleve {

// The table's folder takes no new file: a run cannot write the table's new
// family beside it.
class TargetFolderNotWritable : public DataError {
 public:
  TargetFolderNotWritable(std::string folder, const std::string& why)
      : DataError("Cannot make a file in the folder " + folder + ": " + why), folder_(std::move(folder)) {}
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
};

class ParadoxTable;
class RegionalSettings;

// Where a run keeps the table it replaced, its previous generation: beside
// it, ".eleve-transfer-previous" after the base name (ELEVE.DB gives
// ELEVE.eleve-transfer-previous.DB), with the rest of its family.
std::string PreviousGenerationPath(const std::string& tablePath);
// True when a run has kept a previous generation beside the table.
bool PreviousGenerationPresent(const std::string& tablePath);

// One column of the record being appended, found by name without regard to case.
class TargetField {
 public:
  // Converts text (UTF-8) into the column's type; raises DataError with the
  // field layer's texts when the column cannot take it.
  void SetAsString(std::string_view text);
  void SetAsInteger(int32_t value);
  const std::string& FieldName() const;

  // What a text (alpha) column keeps of text, asked right after
  // SetAsString(text): whether the text was cut to the column's width (in
  // bytes of the table's code page) or lost characters the code page lacks,
  // and then the text the column reads back (empty when it kept it all).
  // Nothing for a column of another type. Writes nothing.
  struct Kept {
    std::string text;
    int width = 0;
    bool cut = false;
    bool lostLetters = false;
  };
  std::optional<Kept> KeptOf(std::string_view text) const;

  TargetField(ParadoxTable& table, int index);

 private:
  ParadoxTable* table_;
  int index_;
};

class ParadoxTable {
 public:
  enum class State { Inactive, Browse, Insert };

  explicit ParadoxTable(std::string objectName = "Table1");
  ~ParadoxTable();
  ParadoxTable(const ParadoxTable&) = delete;
  ParadoxTable& operator=(const ParadoxTable&) = delete;

  // Drops an unposted record, a replacement not committed (its new family
  // is removed) and the hold; no effect when closed.
  void Close();
  void SetTableName(const std::string& path);  // only while closed
  const std::string& TableName() const;

  // On the closed table, reading only and writing nothing: checks what
  // EmptyTable and a later Open of the emptied table need (a format we write,
  // a sound header, our lock, permission to write the table and its index
  // files, a readable validity file, a key order we can keep). Records and
  // blocks are not looked at: emptying drops them. DataError otherwise; the
  // table stays closed, and the key questions below can then be asked.
  void CheckBeforeEmptying();
  void EmptyTable();  // on the closed table: removes every record

  // On the closed table: takes our lock on it and keeps it until Close (or
  // the last rename of CommitReplacement), so that no other run of ours
  // writes it meanwhile; then finishes a replacement a stop left committed,
  // or removes a new family that never was. DataError when another run
  // holds the table or the files cannot be put right.
  void Hold();
  // On the held, closed table: writes a new, empty family beside it under
  // names of ours (the table's header kept, index and validity files),
  // which Open, Append and Post then fill while the table itself stays as
  // it was. TargetFolderNotWritable when the folder takes no new file.
  void BeginReplacement();
  // Puts the new family on the disk and in the table's place, at once for
  // any reader, and closes the table. After a failure of the run, the
  // family is first put right as Open puts right a Post cut short.
  void CommitReplacement();
  void CommitReplacementAfterFailure();
  // On the held, closed table: exchanges it and its previous generation, at
  // once for any reader, as a replacement does, and closes the table; a
  // second call undoes the first. DataError when there is no previous
  // generation or the files cannot be exchanged (then nothing changed).
  void RestorePrevious();
  void Open();        // raises DataError for anything that is no table we can write
  void Append();      // a blank new record becomes current (insert state)
  // After CheckBeforeEmptying, on the closed table: a blank record held in
  // memory only, which FieldByName sets as it sets an appended one; Post
  // refuses it and nothing reaches the file. For a check that writes nothing.
  void AppendInMemory();
  TargetField FieldByName(std::string_view name);  // "Table1: Field 'x' not found"
  void Post();        // checks required columns, writes the record, browse state
  // Puts every posted record on the disk (the table and its index files,
  // those held back written first), so that they survive a power cut; no
  // effect when closed. EmptyTable does so itself.
  void FlushBuffers();

  // A keyed table's text key columns whose sort order keeps only digits and
  // blanks in a known order (none under ascii), after CheckBeforeEmptying or Open.
  int LimitedKeyColumnCount() const;
  bool IsLimitedKeyColumn(std::string_view column) const;
  // False when text, stored into the column as SetAsString stores it, would
  // give a key whose order cannot be kept; true for any other column.
  bool KeepsKeyOrder(std::string_view column, std::string_view text) const;

  State GetState() const;
  const std::string& Name() const;

  // Settings for the conversions of text (decimal separator, short date
  // format); the process's own regional settings unless set.
  void SetRegionalSettings(const RegionalSettings& settings);

 private:
  friend class TargetField;  // sets columns of the record being appended
  struct Impl;
  Impl& impl();
  std::string name_;
  std::string tableName_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eleve
