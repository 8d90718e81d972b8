/*
 * Dials by writing a command to a serial port and keeping the port open for a while.
 * modemDialler() packs the hold time into a callback; each call resolves the configured port
 * through modemDevice() and hands the result to dialModem(). That function returns to its caller
 * when the hold ends, but runs the event loop meanwhile.
 */
#include "ui/contacts/modem_dialler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>

namespace zentavo::ui {

namespace {

// Notes a key press anywhere in the program while the line is held; the key
// does nothing else.
class KeyWatch : public QObject {
 public:
  // A filter on the application object sees events before their receivers do, so the key is caught
  // whichever widget has the focus.
  KeyWatch() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
  }
  ~KeyWatch() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  }
  bool pressed() const { return m_pressed; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    m_pressed = true;
    return true;
  }

 private:
  bool m_pressed = false;
};

}  // namespace

QStringList serialDevices() {
  QStringList out;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) out << info.systemLocation();
  std::sort(out.begin(), out.end());
  return out;
}

QString modemDevice(const core::ModemPort& port) {
  if (!port.device.empty()) return QString::fromStdString(port.device);
  QStringList devices = serialDevices();
  // Port numbers count from 1: with two devices, 2 gives index 1, while 0 or 3 gives an empty
  // string, which dialModem() answers with NoAnswer.
  if (port.number < 1 || port.number > devices.size()) return {};
  return devices.at(port.number - 1);
}

core::DialOutcome dialModem(const QString& device, const QByteArray& bytes, int holdMs,
                            const std::function<bool()>& stop) {
  if (device.isEmpty()) return core::DialOutcome::NoAnswer;
  QSerialPort serial;
  serial.setPortName(device);
  if (!serial.open(QIODevice::ReadWrite)) return core::DialOutcome::NoAnswer;
  if (serial.write(bytes) != bytes.size() || !serial.waitForBytesWritten(2000)) {
    // Write, timeout and resource errors are put down to the port and give NoAnswer; any other
    // error gives Failed.
    bool portFault = serial.error() == QSerialPort::WriteError || serial.error() == QSerialPort::TimeoutError ||
                     serial.error() == QSerialPort::ResourceError;
    serial.close();
    return portFault ? core::DialOutcome::NoAnswer : core::DialOutcome::Failed;
  }
  KeyWatch keys;
  QElapsedTimer held;
  held.start();
  // processEvents() is what lets key presses reach KeyWatch. The time is checked once per pass, so
  // the hold can overrun holdMs by the length of a pass.
  while (held.elapsed() < holdMs && !keys.pressed() && !(stop && stop())) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    serial.waitForReadyRead(20);  // the modem's answer is read and dropped
    serial.readAll();
  }
  serial.close();
  return core::DialOutcome::Dialled;
}

core::ModemDial modemDialler(int holdMs) {
  return [holdMs](const core::ModemPort& port, const std::string& bytes) {
    return dialModem(modemDevice(port), QByteArray::fromStdString(bytes), holdMs);
  };
}

}  // namespace zentavo::ui
