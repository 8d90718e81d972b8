// Instances of the real program as processes over one program directory: a
// second start of the same user is refused without disturbing the first, another
// user starts normally, and SIGTERM ends both in order.
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "ui/wait_for.h"

namespace {

namespace fs = std::filesystem;

using zentavo::testing::waitFor;

class Instance {
 public:
  Instance(const fs::path& dir, const QString& user) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("USER"), user);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProgram(QString::fromStdString((dir / "zentavo").string()));
    process.start();
  }
  ~Instance() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  QProcess process;
};

TEST(Instances, SecondStartOfAUserIsRefusedAndAnotherUserRunsBesideTheFirst) {
  QTemporaryDir tmp;
  const fs::path dir = tmp.path().toStdString();
  const fs::path built = ZENTAVO_PROGRAM_DIR;
  // The program built with its message boxes answered OK and printed.
  fs::copy_file(ZENTAVO_ANSWERING_PROGRAM, dir / "zentavo");
  for (const char* sub : {"help", "bitmaps"}) fs::copy(built / sub, dir / sub, fs::copy_options::recursive);

  Instance first(dir, QStringLiteral("alice"));
  ASSERT_TRUE(first.process.waitForStarted(10000));
  // The first start runs the set-up; the run marker exists once the main loop runs.
  ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "ealice.dbf") && fs::exists(dir / "diary" / "mdiary.cdx"); },
                      std::chrono::seconds(60)));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  Instance again(dir, QStringLiteral("alice"));
  ASSERT_TRUE(again.process.waitForFinished(30000));
  EXPECT_EQ(again.process.exitStatus(), QProcess::NormalExit);
  EXPECT_TRUE(QString::fromUtf8(again.process.readAllStandardOutput()).contains(QStringLiteral("Zentavo already run !")));
  EXPECT_EQ(first.process.state(), QProcess::Running);
  EXPECT_TRUE(fs::exists(dir / "ealice.dbf"));

  Instance other(dir, QStringLiteral("bob"));
  ASSERT_TRUE(other.process.waitForStarted(10000));
  EXPECT_TRUE(waitFor([&] { return fs::exists(dir / "ebob.dbf"); }, std::chrono::seconds(30)));
  EXPECT_EQ(other.process.state(), QProcess::Running);

  // SIGTERM: the orderly end without a question, each removing its own marker.
  other.process.terminate();
  ASSERT_TRUE(other.process.waitForFinished(30000));
  EXPECT_FALSE(fs::exists(dir / "ebob.dbf"));
  EXPECT_TRUE(fs::exists(dir / "ealice.dbf"));
  first.process.terminate();
  ASSERT_TRUE(first.process.waitForFinished(30000));
  EXPECT_EQ(first.process.exitStatus(), QProcess::NormalExit);
  EXPECT_FALSE(fs::exists(dir / "ealice.dbf"));
  // Neither end asked anything.
  EXPECT_FALSE(QString::fromUtf8(first.process.readAllStandardOutput()).contains(QStringLiteral("종료")));
  // The last one out took the exit backup.
  EXPECT_TRUE(fs::exists(dir / "tbackup" / "basedata" / "customer.dbf"));
}

}  // namespace
