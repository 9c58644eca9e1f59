#include "run/ListTotals.h"

namespace kx {

ListTotals waitingTotals(const WorkList& list) {
  ListTotals t;
  for (int i = 0; i < list.count(); ++i) {
    const RunItem& item = list.at(i);
    if (item.state != RowState::Waiting) continue;
    ++t.files;
    if (item.units >= 0)
      t.units += item.units;
    else
      ++t.unknown;
  }
  return t;
}

QString totalsText(const ListTotals& totals, const QString& words, const QString& amountText) {
  if (totals.files == 0) return {};
  // Files still being read make the amount a lower bound ("2:41+"), or unknown while none is known.
  const QString amount = totals.unknown == 0              ? amountText
                         : totals.unknown == totals.files ? QStringLiteral("?")
                                                          : amountText + QLatin1Char('+');
  // One pass, so a "%2" inside the number's text is never taken for the placeholder.
  QString out;
  for (int i = 0; i < words.size(); ++i) {
    if (words[i] == QLatin1Char('%') && i + 1 < words.size() &&
        (words[i + 1] == QLatin1Char('1') || words[i + 1] == QLatin1Char('2'))) {
      out += words[i + 1] == QLatin1Char('1') ? QString::number(totals.files) : amount;
      ++i;
    } else {
      out += words[i];
    }
  }
  return out;
}

}  // namespace kx
