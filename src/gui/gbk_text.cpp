#include "gui/gbk_text.h"

#include "platform/code_page.h"

namespace kelvane {

QString FromGbk(const std::string& gbk) { return QString::fromStdString(GbkToUtf8Lossy(gbk)); }

std::string ToGbk(const QString& text) {
  if (std::optional<std::string> whole = Utf8ToGbk(text.toStdString())) return *whole;
  std::string gbk;
  // Character by character only for the rare text that needs it; a surrogate pair stays one.
  for (qsizetype i = 0; i < text.size();) {
    qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    std::optional<std::string> one = Utf8ToGbk(text.mid(i, length).toStdString());
    gbk += one ? *one : std::string("?");
    i += length;
  }
  return gbk;
}

}  // namespace kelvane
