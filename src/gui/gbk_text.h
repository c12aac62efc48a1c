#pragma once

// The edge between the program's GBK texts and Qt's strings.

#include <QString>
#include <string>

namespace kelvane {

// A GBK text for a widget; bytes that are no GBK show as U+FFFD.
QString FromGbk(const std::string& gbk);

// A widget's text in GBK. A character without a GBK form becomes "?", as the system's own
// conversion for the original code page did.
std::string ToGbk(const QString& text);

}  // namespace kelvane
