/*
 * Finds a project's header row by name and guards it with a record lock. Each ProjectLock
 * remembers whether it took the lock itself, and release() gives back only such a lock.
 */
#include "core/projects/project_lock.h"

#include "core/forms/messages.h"
#include "core/projects/project_rows.h"

namespace zentavo::core {

ProjectLock::ProjectLock(store::DbfTable& header, store::RecNo recno) : m_table(&header), m_recno(recno) {
  // Record 0 means no header was found, so nothing is locked. A lock already held is left to its
  // holder, so a nested guard does not end it early.
  if (recno == 0 || header.holdsLock(recno)) return;
  header.lockRecord(recno);
  m_took = true;
}

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept {
  if (this == &other) return *this;
  // The guard's own lock goes first, before its record number is overwritten.
  release();
  m_table = other.m_table;
  m_recno = other.m_recno;
  m_took = other.m_took;
  other.m_took = false;
  return *this;
}

void ProjectLock::release() noexcept {
  if (m_took && m_table) m_table->unlockRecord(m_recno);
  m_took = false;
}

store::RecNo projectHeaderRow(store::Cursor& header, std::string_view pname) {
  store::RecNo found = 0;
  // The first matching row wins; later ones are visited but ignored.
  forEachProjectRow(header, projectKey(header, pname), [&](store::DbfTable&, store::RecordView row) {
    if (found == 0) found = row.recno;
  });
  return found;
}

ProjectLock lockProject(store::Cursor& header, std::string_view pname) {
  return ProjectLock(header.dbf(), projectHeaderRow(header, pname));
}

ProjectLock lockProjectOf(store::Cursor& anyProjectTable, std::string_view pname) {
  const std::filesystem::path wpjt = anyProjectTable.dbf().path().parent_path() / "wpjt.dbf";
  store::Cursor& header = anyProjectTable.workspace().use(wpjt, "pjlwpjt");
  return lockProject(header, pname);
}

StepGone::StepGone(std::string_view process1, std::string_view process2)
    : std::runtime_error(
          message::fill(message::projects::kStepGone,
                        {std::string(process1) + (process2.empty() ? "" : "." + std::string(process2))})) {}

}  // namespace zentavo::core
