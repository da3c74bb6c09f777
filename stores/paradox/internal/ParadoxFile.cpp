/*
 * Passes the table engine's file operations to the platform layer and turns failures into a
 * DataError naming the path or folder, so callers need not check results. Two refusals come back
 * as false instead: a lock held elsewhere and a hard link that cannot be made. Writing and putting
 * on the disk are separate steps, so a caller who depends on an order must flush between them.
 * With ELEVE_WRITE_SEAM defined, an installed seam is called before each change and after each
 * successful flush.
 */
#include "paradox/internal/ParadoxFile.h"

#include <filesystem>

#include <system_error>

#include "common/DataError.h"
#include "paradox/internal/ParadoxWriteSeam.h"
#include "paradox/internal/TableFamily.h"
#include "platform/FileSystem.h"

namespace eleve {

ParadoxFile::ParadoxFile(const std::string& path, Mode mode) : path_(path) {
  if (mode == Mode::CreateNew) {
    if (!file_.Create(path)) throw DataError("Cannot make the file " + path + ": " + file_.ErrorText());
    return;
  }
  // Lets a path that is not a regular file get its own message instead of the system's error text.
  bool notRegular = false;
  if (!file_.Open(path, mode == Mode::Read ? platform::File::Mode::Read : platform::File::Mode::ReadWrite,
                  &notRegular)) {
    if (notRegular) throw DataError("The table " + path + " is not a file");
    throw DataError("Cannot open the table " + path + ": " + file_.ErrorText());
  }
}

int64_t ParadoxFile::Size() const {
  const int64_t size = file_.Size();
  // A negative size is the platform's sign of failure; stopping here keeps ReadAll from turning it
  // into a huge length.
  if (size < 0) throw DataError("Cannot read the table " + path_ + ": " + file_.ErrorText());
  return size;
}

void ParadoxFile::ReadAt(int64_t offset, void* buffer, size_t size) const {
  // Tells a file that is too short, reported as damage, from a read the system refused.
  bool endedEarly = false;
  if (file_.ReadAt(offset, buffer, size, &endedEarly)) return;
  if (endedEarly) throw DataError("The table " + path_ + " is damaged: it ends too early");
  throw DataError("Cannot read the table " + path_ + ": " + file_.ErrorText());
}

std::string ParadoxFile::ReadAll() const {
  // The size is taken once: a file that shrinks before the read raises DataError, and bytes added
  // after it are not returned.
  std::string bytes(static_cast<size_t>(Size()), '\0');
  ReadAt(0, bytes.data(), bytes.size());
  return bytes;
}

void ParadoxFile::WriteAt(int64_t offset, const void* buffer, size_t size) {
#ifdef ELEVE_WRITE_SEAM
  // Called ahead of the write, so a seam that throws leaves the file as it was.
  if (auto* seam = ParadoxWriteSeam::Installed()) seam->BeforeWrite(path_, offset, buffer, size);
#endif
  if (!file_.WriteAt(offset, buffer, size)) throw DataError("Cannot write the table " + path_ + ": " + file_.ErrorText());
}

void ParadoxFile::Truncate(int64_t size) {
#ifdef ELEVE_WRITE_SEAM
  if (auto* seam = ParadoxWriteSeam::Installed()) seam->BeforeTruncate(path_, size);
#endif
  if (!file_.Truncate(size)) throw DataError("Cannot write the table " + path_ + ": " + file_.ErrorText());
}

void ParadoxFile::Flush() {
  if (!file_.Flush()) throw DataError("Cannot write the table " + path_ + ": " + file_.ErrorText());
#ifdef ELEVE_WRITE_SEAM
  if (auto* seam = ParadoxWriteSeam::Installed()) seam->AfterFlush(path_);
#endif
}

// Stops at the first member that fails, leaving those after it unflushed by this call.
void FlushTableFamily(const std::string& tablePath) {
  for (const auto& member : TableFamily(tablePath)) {
    const std::string path = platform::Utf8FromPath(member);
    // A family member that is not there as a regular file is passed over and does not fail the
    // flush.
    if (!platform::IsRegularFile(path)) continue;
    std::string error;
    if (!platform::FlushFile(path, error)) throw DataError("Cannot write the table " + path + ": " + error);
#ifdef ELEVE_WRITE_SEAM
    if (auto* seam = ParadoxWriteSeam::Installed()) seam->AfterFlush(path);
#endif
  }
}

void ReplaceTableFile(const std::string& from, const std::string& to) {
#ifdef ELEVE_WRITE_SEAM
  if (auto* seam = ParadoxWriteSeam::Installed()) seam->BeforeRename(from, to);
#endif
  std::string error;
  if (!platform::RenameOver(from, to, error))
    throw DataError("Cannot put " + from + " in the place of the table " + to + ": " + error);
}

bool LinkTableFile(const std::string& from, const std::string& to) {
#ifdef ELEVE_WRITE_SEAM
  // Unlike the other seam calls this one has a result: false makes the link fail just as a
  // refusing file system would.
  if (auto* seam = ParadoxWriteSeam::Installed(); seam && !seam->BeforeLink(from, to)) return false;
#endif
  // With an error_code the call reports a refusal without throwing. An existing file at to also
  // ends in false, so the result does not tell the cause.
  std::error_code refused;
  std::filesystem::create_hard_link(platform::PathFromUtf8(from), platform::PathFromUtf8(to), refused);
  return !refused;
}

void RemoveTableFile(const std::string& path) {
#ifdef ELEVE_WRITE_SEAM
  if (auto* seam = ParadoxWriteSeam::Installed()) seam->BeforeRemove(path);
#endif
  std::string error;
  if (!platform::RemoveFile(path, error)) throw DataError("Cannot remove the file " + path + ": " + error);
}

// Flushing a file does not by itself secure its name in the folder, so names made, changed or
// removed need this step as well to outlast a power cut.
void FlushTableFolder(const std::string& folder) {
  if (!platform::FlushFolder(folder)) throw DataError("Cannot write the folder " + folder);
#ifdef ELEVE_WRITE_SEAM
  if (auto* seam = ParadoxWriteSeam::Installed()) seam->AfterFolderFlush(folder);
#endif
}

// Three outcomes: true when the lock is ours, false when another holder has it, and DataError when
// locking itself failed, so false can be read as "in use".
bool ParadoxFile::TryLock() {
  bool heldElsewhere = false;
  if (file_.TryLock(&heldElsewhere)) return true;
  if (heldElsewhere) return false;
  throw DataError("Cannot lock the table " + path_ + ": " + file_.ErrorText());
}

}  // namespace eleve
