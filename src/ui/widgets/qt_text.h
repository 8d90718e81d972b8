// Texts as Qt takes them: the UTF-8 strings of the core and the catalogue's
// captions. Windows use the short names throughout their tables.
#pragma once

#include <QString>
#include <string>

namespace zentavo::ui {

inline QString q(const std::string& s) { return QString::fromStdString(s); }
inline QString u(const char* s) { return QString::fromUtf8(s); }

}  // namespace zentavo::ui
