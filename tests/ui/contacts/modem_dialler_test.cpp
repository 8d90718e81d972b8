/*
 * Runs the dialler against a pseudo-terminal and checks the bytes sent, the release of the port,
 * the early end of the hold and the answer for a port that cannot be opened. The fixture's tests
 * pass the slave's path as the device and read the master only after the dial call returns, since
 * the terminal buffers the bytes in between.
 */
#include "ui/contacts/modem_dialler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <filesystem>

namespace zentavo::ui {
namespace {

// A pseudo-terminal pair stands in for the modem: the dialler opens the slave
// side, the test reads what arrived on the master side.
class PtyModem : public testing::Test {
 protected:
  void SetUp() override {
    char name[256] = {};
    ASSERT_EQ(openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
    m_device = QString::fromLocal8Bit(name);
    // Without O_NONBLOCK the read loop in received() would block once the buffer is drained,
    // because the test keeps the slave open.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
  }
  void TearDown() override {
    close(m_master);
    close(m_slave);
  }
  std::string received() {
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(m_master, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }

  // How many descriptors of this process are open on the slave device.
  int openOnDevice() {
    int n = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      // A link that cannot be read yields an empty path, which does not match the device and is
      // not counted.
      if (std::filesystem::read_symlink(fd.path(), ec) == m_device.toStdString()) ++n;
    }
    return n;
  }

  int m_master = -1, m_slave = -1;
  QString m_device;
};

TEST_F(PtyModem, SendsTheDialCommandByteForByteAndClosesThePort) {
  core::ModemPort port;
  port.device = m_device.toStdString();
  core::ModemDial dial = modemDialler(50);
  EXPECT_EQ(dial(port, "atdt02-123-4567\r"), core::DialOutcome::Dialled);
  EXPECT_EQ(received(), "atdt02-123-4567\r");
  EXPECT_EQ(openOnDevice(), 1);  // the test's own slave descriptor; the dialler closed its port
  EXPECT_EQ(dial(port, "ATDP1\r"), core::DialOutcome::Dialled);
  EXPECT_EQ(received(), "ATDP1\r");
}

TEST_F(PtyModem, AKeyEndsTheHoldEarly) {
  QObject target;
  // The timer fires only if dialModem processes events while it holds the line.
  QTimer::singleShot(100, &target, [&] {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &key);
  });
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(dialModem(m_device, "atdt1\r", 30000), core::DialOutcome::Dialled);
  EXPECT_LT(t.elapsed(), 10000);
  EXPECT_EQ(received(), "atdt1\r");
}

TEST(ModemDialler, AMissingPortDoesNotAnswer) {
  EXPECT_EQ(dialModem("", "atdt1\r", 10), core::DialOutcome::NoAnswer);
  EXPECT_EQ(dialModem("/dev/zentavo-no-such-port", "atdt1\r", 10), core::DialOutcome::NoAnswer);
  core::ModemPort beyond;
  // One past the last listed device: with 3 devices the number is 4.
  beyond.number = static_cast<int>(serialDevices().size()) + 1;
  EXPECT_TRUE(modemDevice(beyond).isEmpty());
  core::ModemPort path;
  path.device = "/dev/ttyS7";
  EXPECT_EQ(modemDevice(path), "/dev/ttyS7");
}

}  // namespace
}  // namespace zentavo::ui
