/*
 * Converts between the machine's Windows-1250 bytes and QString by way of UTF-8, in both
 * directions.
 */
#include "platform/qttext.h"

#include "l10n/cp1250.h"

namespace ulvora {

QString qtext(const std::string& cp1250) {
    return QString::fromStdString(toUtf8(cp1250));
}

std::string machinetext(const QString& text) {
    return fromUtf8(text.toStdString());
}

}  // namespace ulvora
