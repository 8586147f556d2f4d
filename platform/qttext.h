// The machine's Windows-1250 bytes and Qt's text, for every window and
// dialog of the desktop program.
#pragma once

#include <QString>
#include <string>

namespace ulvora {

QString qtext(const std::string& cp1250);
std::string machinetext(const QString& text);

}  // namespace ulvora
