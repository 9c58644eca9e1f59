#pragma once

#include "run/WorkList.h"

namespace kx {

// What the waiting rows of a work list add up to: their number and their known amount of work
// (seconds of media, pages). Files whose amount is not known yet count as files only.
struct ListTotals {
  int files = 0;
  double units = 0;
  int unknown = 0;  // waiting files whose amount is not known (yet)
};
ListTotals waitingTotals(const WorkList& list);

// The line under a list: "%1" the number of waiting files, "%2" their amount as `amountText`
// gives it, with "+" after it while some of them are not known and "?" while none is; empty
// when no file waits.
QString totalsText(const ListTotals& totals, const QString& words, const QString& amountText);

}  // namespace kx
