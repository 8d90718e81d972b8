// Two users' programs as processes over one program directory: while one works
// in the schedule, the other starts with an installer's import file, so its
// set-up runs; that set-up is refused naming the tables and the user, and
// every index of the first user's tables is still there and sound.
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "ui/wait_for.h"

#include "core/schema/schema.h"
#include "store/dbf_table.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using zentavo::testing::waitFor;

// The program with its message boxes answered OK and printed to its output.
class User {
 public:
  User(const fs::path& dir, const QString& name) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("USER"), name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProgram(QString::fromStdString((dir / "zentavo").string()));
    process.start();
  }
  ~User() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  // Everything printed so far.
  QString output() {
    process.waitForReadyRead(50);
    m_output += QString::fromUtf8(process.readAllStandardOutput());
    return m_output;
  }
  bool end() {
    process.terminate();
    return process.waitForFinished(30000);
  }
  QProcess process;

 private:
  QString m_output;
};

TEST(SharedSetup, AnotherUsersSetUpLeavesTheTablesOfAWorkingUserWhole) {
  QTemporaryDir tmp;
  const fs::path dir = tmp.path().toStdString();
  const fs::path built = ZENTAVO_PROGRAM_DIR;
  fs::copy_file(ZENTAVO_ANSWERING_PROGRAM, dir / "zentavo");
  for (const char* sub : {"help", "bitmaps"}) fs::copy(built / sub, dir / sub, fs::copy_options::recursive);
  {
    User install(dir, QStringLiteral("alice"));  // the first start sets up the data
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "ealice.dbf") && fs::exists(dir / "diary/mdiary.cdx"); }, 60s));
    ASSERT_TRUE(install.end());
  }
  User alice(dir, QStringLiteral("alice"));  // an ordinary start: the schedule window is open
  ASSERT_TRUE(alice.process.waitForStarted(10000));
  ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "ealice.dbf"); }, 30s));
  std::this_thread::sleep_for(1500ms);

  // An installer left configuration rows to import: bob's start runs the set-up.
  const zentavo::core::TableDef& aconfig = zentavo::core::schemaTable("aconfig");
  zentavo::store::DbfTable::create(dir / "aconfiga.dbf", aconfig.fields)->close();
  User bob(dir, QStringLiteral("bob"));
  ASSERT_TRUE(waitFor([&] { return bob.output().contains(QStringLiteral("Brelind: Zentavo already run !")); }, 60s))
      << bob.output().toStdString();
  const QString said = bob.output();
  EXPECT_TRUE(said.contains(QStringLiteral("alice"))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("diary/calendar.dbf"))) << said.toStdString();
  EXPECT_EQ(alice.process.state(), QProcess::Running);
  ASSERT_TRUE(bob.end());
  ASSERT_TRUE(alice.end());

  for (const zentavo::core::TableDef& def : zentavo::core::schemaTables()) {
    if (def.perUser || def.tags.empty()) continue;
    const fs::path table = def.path(dir);
    fs::path cdx = table;
    cdx.replace_extension(".cdx");
    EXPECT_TRUE(fs::exists(cdx)) << cdx;
    QProcess check;
    check.start(QString::fromStdString((built / "zentavo-db").string()),
                {QStringLiteral("check"), QString::fromStdString(table.string())});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << def.name << ": " << check.readAllStandardOutput().toStdString();
  }
}

}  // namespace
