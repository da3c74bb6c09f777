#pragma once
// The new family a run writes beside its table under names of ours, put in
// the table's place by renames once a commit record names them; and what
// the next start makes of a replacement that a stop or a power cut cut short.

#include <functional>
#include <string>

namespace eleve {

// The new family's file for the family member at path: same folder, base
// name and extension, with ".eleve-transfer-new" after the base name
// (ELEVE.DB gives ELEVE.eleve-transfer-new.DB).
std::string NewFamilyPath(const std::string& memberPath);
// The previous generation's file for the family member at path
// (ELEVE.DB gives ELEVE.eleve-transfer-previous.DB).
std::string PreviousFamilyPath(const std::string& memberPath);
// The commit record of the table at path (ELEVE.eleve-transfer-commit).
std::string CommitRecordPath(const std::string& tablePath);

// Makes the new family beside the table: its .DB and index files as their
// headers alone (emptying them next makes an empty table of the old
// header), its validity file whole, each with the old file's permissions
// and owner. Returns the new .DB's path. TargetFolderNotWritable when the
// folder takes no new file; DataError otherwise; nothing is left then.
std::string MakeNewFamily(const std::string& tablePath);

// Puts the new family in the table's place: flushes it, writes and flushes
// the commit record, keeps the table's family as the previous generation
// (in the place of the one there), renames each file into place (the .DB first, over the
// old table still held open; where the system refuses that, after
// releaseOld has closed it) and removes the record. A failure before the
// first rename removes the record again; after it, the record stays for
// the next start.
void CommitNewFamily(const std::string& tablePath, const std::function<void()>& releaseOld);

// True while the table's commit record is on the disk.
bool CommitRecordPresent(const std::string& tablePath);

// Removes the new family's files (only names of ours) and the commit record.
void RemoveNewFamily(const std::string& tablePath);

// At a start, the table held under our lock: finishes a replacement whose
// commit record is complete (letting the held table go by releaseOld where
// the system replaces no open file), or removes a new family (and a torn
// record) that never got that far. DataError when another run still writes
// the new family. True when files were put in the table's place.
bool SettleReplacement(const std::string& tablePath, const std::function<void()>& releaseOld);

// True when the table's previous generation (its table) is beside it.
bool PreviousFamilyPresent(const std::string& tablePath);

// Exchanges the held table and its previous generation: the previous
// generation becomes the new family (hard links, or copies) and is put in
// place as a run's is, which keeps the table as the previous generation. A
// second exchange undoes the first. DataError when there is no previous
// generation, or when the exchange fails before the first rename (the
// table and its previous generation stay as they were).
void RestorePreviousGeneration(const std::string& tablePath, const std::function<void()>& releaseOld);

// DataError when another run is writing a new family for the table (its
// new table is locked): that run is replacing it.
void CheckNoReplacementUnderWay(const std::string& tablePath);

}  // namespace eleve
