/*
 * Turns one pending page, a text file and a table in a folder, into a JobPage and carries it to
 * another instance as JSON. readPendingPage decodes and parses the text, then adds the table's
 * records as rows; toJson and fromJson are inverses that move the result between processes. The
 * table's existence is the signal that a page is waiting, so releasePendingPage must run only
 * after the page has been handed over.
 */
#include "print/job_page.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "store/codepage.h"
#include "store/dbf_table.h"

namespace zentavo::print {

namespace {

// A closing ";" adds no empty field, while one in the middle does: "a;;b" gives "a", "", "b", and
// "a;" gives only "a". Readers therefore go through JobPage::field, which answers "" beyond the
// end.
std::vector<std::string> splitFields(const std::string& value) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < value.size()) {
    std::size_t semi = value.find(';', start);
    if (semi == std::string::npos) {
      out.push_back(value.substr(start));
      break;
    }
    out.push_back(value.substr(start, semi - start));
    start = semi + 1;
  }
  return out;
}

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QJsonValue& v) { return v.toString().toStdString(); }

}  // namespace

std::string JobPage::field(const std::string& line, std::size_t i) const {
  auto it = lines.find(line);
  return it == lines.end() || i >= it->second.size() ? std::string() : it->second[i];
}

int JobPage::pageNumber() const {
  // "[k/P]" takes at least five characters; anything shorter counts as no mark.
  if (mark.size() < 5 || mark.front() != '[') return 1;
  try {
    // stoi stops at the first character that is no digit, so "[2/5]" is read from "2/5]" and gives
    // 2.
    return std::stoi(mark.substr(1));
  } catch (...) {
    return 1;
  }
}

int JobPage::pageCount() const {
  std::size_t slash = mark.find('/');
  if (slash == std::string::npos) return 1;
  try {
    // The closing bracket ends the number: "[2/5]" leaves "5]", which gives 5.
    return std::stoi(mark.substr(slash + 1));
  } catch (...) {
    return 1;
  }
}

JobPage parseJobText(const std::string& text) {
  JobPage page;
  std::istringstream in(text);
  std::string line;
  bool section = false;
  bool title = false;
  while (std::getline(in, line)) {
    // getline removes only "\n", so a CRLF file would leave "\r" in the last field and keep the
    // section line from matching.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "[PrintData]") {
      section = true;
      continue;
    }
    // Only the first "=" separates, so a value may hold more of them. Lines before the section or
    // without "=" are skipped.
    std::size_t eq = line.find('=');
    if (!section || eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    std::vector<std::string> fields = splitFields(line.substr(eq + 1));
    if (key == "Title") {
      // Pads a short Title line so that the four reads below stay in range.
      fields.resize(std::max<std::size_t>(fields.size(), 4));
      page.company = fields[0];
      page.form = fields[1];
      page.mode = fields[2];
      page.mark = fields[3];
      title = true;
    } else {
      // A repeated key replaces the earlier line.
      page.lines[key] = std::move(fields);
    }
  }
  if (!section || !title) throw std::runtime_error("not a print job text: no [PrintData] section with a Title line");
  return page;
}

std::filesystem::path jobTextPath(const std::filesystem::path& dir, const std::string& user) {
  return dir / ("pd" + user + ".txt");
}
std::filesystem::path jobTablePath(const std::filesystem::path& dir, const std::string& user) {
  return dir / ("pd" + user + ".dbf");
}

std::optional<JobPage> readPendingPage(const std::filesystem::path& dir, const std::string& user) {
  const std::filesystem::path table = jobTablePath(dir, user);
  // Tested before the text file is opened: a text without its table is no pending page, while a
  // table without its text is an error.
  if (!std::filesystem::exists(table)) return std::nullopt;
  std::ifstream in(jobTextPath(dir, user), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + jobTextPath(dir, user).string());
  std::stringstream bytes;
  bytes << in.rdbuf();
  JobPage page = parseJobText(store::Codec::cp949().decode(bytes.str()));
  {
    // The inner block ends the life of this handle before the page is returned, so the reader no
    // longer holds the table when releasePendingPage deletes it.
    auto t = store::DbfTable::open(table, store::OpenMode::ReadOnly);
    // Record numbers run from 1 up to and including recordCount.
    for (store::RecNo r = 1; r <= t->recordCount(); ++r) {
      store::Record rec = t->read(r);
      if (store::DbfTable::deleted(rec)) continue;
      core::PrintRow row;
      for (int f = 0; f < t->fieldCount(); ++f) {
        const store::Field& field = t->field(f);
        std::string name = field.name;
        // The painting code looks columns up by lower-case names such as "qtty". The cast to
        // unsigned char is needed because tolower is undefined for negative values.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (field.type == store::FieldType::Numeric || field.type == store::FieldType::Float)
          row.number[name] = t->number(rec, f);
        else
          row.text[name] = t->text(rec, f);
      }
      page.rows.push_back(std::move(row));
    }
  }
  return page;
}

void releasePendingPage(const std::filesystem::path& dir, const std::string& user) {
  // A table that is already gone is no error here; other failures of the file system throw.
  std::filesystem::remove(jobTablePath(dir, user));
}

QByteArray toJson(const JobPage& page) {
  QJsonObject o;
  o["company"] = q(page.company);
  o["form"] = q(page.form);
  o["mode"] = q(page.mode);
  o["mark"] = q(page.mark);
  QJsonObject lines;
  for (const auto& [key, fields] : page.lines) {
    QJsonArray a;
    for (const std::string& f : fields) a.append(q(f));
    lines[q(key)] = a;
  }
  o["lines"] = lines;
  QJsonArray rows;
  for (const core::PrintRow& r : page.rows) {
    // Text and numbers stay in separate objects, so fromJson can restore each value to the map it
    // came from.
    QJsonObject text, number;
    for (const auto& [k, v] : r.text) text[q(k)] = q(v);
    for (const auto& [k, v] : r.number) number[q(k)] = v;
    rows.append(QJsonObject{{"text", text}, {"number", number}});
  }
  o["rows"] = rows;
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

JobPage fromJson(const QByteArray& json) {
  // Input that does not parse gives an empty object, hence a page with empty fields and no rows
  // instead of an exception.
  QJsonObject o = QJsonDocument::fromJson(json).object();
  JobPage page;
  page.company = s(o["company"]);
  page.form = s(o["form"]);
  page.mode = s(o["mode"]);
  page.mark = s(o["mark"]);
  QJsonObject lines = o["lines"].toObject();
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    std::vector<std::string> fields;
    for (const QJsonValue& v : it.value().toArray()) fields.push_back(s(v));
    page.lines[it.key().toStdString()] = std::move(fields);
  }
  for (const QJsonValue& v : o["rows"].toArray()) {
    core::PrintRow r;
    QJsonObject text = v.toObject()["text"].toObject(), number = v.toObject()["number"].toObject();
    for (auto it = text.begin(); it != text.end(); ++it) r.text[it.key().toStdString()] = s(it.value());
    for (auto it = number.begin(); it != number.end(); ++it) r.number[it.key().toStdString()] = it.value().toDouble();
    page.rows.push_back(std::move(r));
  }
  return page;
}

}  // namespace zentavo::print
