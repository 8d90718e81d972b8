// A start of the real program clears its user's print job files, the staging
// table and a half-written page of an earlier run included, and leaves
// another user's alone.
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "ui/wait_for.h"

namespace {

namespace fs = std::filesystem;

using zentavo::testing::waitFor;

void runUntilStarted(const fs::path& dir) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("USER"), QStringLiteral("alice"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(QString::fromStdString((dir / "zentavo").string()), {});
  ASSERT_TRUE(p.waitForStarted(10000));
  ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "ealice.dbf") && fs::exists(dir / "diary" / "mdiary.cdx"); },
                      std::chrono::seconds(60)));
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(30000));
}

TEST(StartUp, ClearsTheUsersPrintJobFiles) {
  QTemporaryDir tmp;
  const fs::path dir = tmp.path().toStdString();
  const fs::path built = ZENTAVO_PROGRAM_DIR;
  fs::copy_file(ZENTAVO_ANSWERING_PROGRAM, dir / "zentavo");
  for (const char* sub : {"help", "bitmaps"}) fs::copy(built / sub, dir / sub, fs::copy_options::recursive);
  runUntilStarted(dir);  // the first start sets the data up

  const char* const left[] = {"pdalice.txt", "pdalice.dbf", "tpdalice.dbf", "pdalice.new", "pdbob.dbf"};
  for (const char* f : left) std::ofstream(dir / f) << "left by an earlier run";
  runUntilStarted(dir);
  for (const char* f : {"pdalice.txt", "pdalice.dbf", "tpdalice.dbf", "pdalice.new"})
    EXPECT_FALSE(fs::exists(dir / f)) << f;
  EXPECT_TRUE(fs::exists(dir / "pdbob.dbf"));
}

}  // namespace
