// One page of a print job as the companion reads it: the title fields (company,
// form, mode, page mark), the further lines of pd<user>.txt split at ";", and
// the rows of pd<user>.dbf. Pages travel between instances of the companion as
// JSON, so one instance per user gathers a job's pages into one dialog.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

#include "core/printing/print_job.h"

namespace zentavo::print {

struct JobPage {
  std::string company;  // as stored, 20 characters
  std::string form;     // "dayrep1", "dayrep2", "wpjtdes", "lcustomerp"
  std::string mode;     // "preview", "prompt", or the card's layout name
  std::string mark;     // "[k/P]" or ""
  std::map<std::string, std::vector<std::string>> lines;  // "Line1" -> its fields
  std::vector<core::PrintRow> rows;

  // Field i of a line, "" when missing.
  std::string field(const std::string& line, std::size_t i) const;
  // From the page mark; 1 and 1 without one.
  int pageNumber() const;
  int pageCount() const;
};

// Parses the job text (UTF-8). Throws std::runtime_error when it is not a job text.
JobPage parseJobText(const std::string& text);

// pd<user>.txt and pd<user>.dbf of a folder.
std::filesystem::path jobTextPath(const std::filesystem::path& dir, const std::string& user);
std::filesystem::path jobTablePath(const std::filesystem::path& dir, const std::string& user);

// Reads both files of the pending page. nullopt when no page is pending (no
// pd<user>.dbf); throws std::exception (store::Error among them) for files
// that do not read.
std::optional<JobPage> readPendingPage(const std::filesystem::path& dir, const std::string& user);
// Deletes pd<user>.dbf once its page is safe with the instance that shows it,
// so that the next page may come.
void releasePendingPage(const std::filesystem::path& dir, const std::string& user);

QByteArray toJson(const JobPage& page);
JobPage fromJson(const QByteArray& json);

}  // namespace zentavo::print
