// Dialling through a modem on a serial port for the telephone dialog: the
// modem port of the configuration (a number n, the n-th serial device the
// system lists, or a device path) is opened, the dial command is written, the
// line is held for a while or until a key is pressed, and the port is closed.
// The dialog's rules (question, modem search, used mark) live in
// core/contacts/contact_channels.h; this is the serial part they call.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/contacts/contact_channels.h"

namespace zentavo::ui {

inline constexpr int kDialHoldMs = 5000;

// The serial devices of the system by device path, in a stable order.
QStringList serialDevices();
// The device of a modem port: its path when the configuration names one, else
// the n-th of serialDevices(); empty when there is none.
QString modemDevice(const core::ModemPort& port);

// Opens the device, writes the bytes, holds the line for holdMs or until a key
// is pressed anywhere in the program (or `stop` returns true), and closes.
// NoAnswer when the device is missing or does not open or take the bytes (the
// modem search moves to the next port), Failed for any other fault.
core::DialOutcome dialModem(const QString& device, const QByteArray& bytes, int holdMs = kDialHoldMs,
                            const std::function<bool()>& stop = {});

// The dialler that core::ContactChannels::telephoneAction calls. The bytes are
// sent as they are (the dial command is ASCII).
core::ModemDial modemDialler(int holdMs = kDialHoldMs);

}  // namespace zentavo::ui
