// The Query button's check of an invoice number range, which both front ends share: which
// ranges it refuses, in which words, and how it orders the numbers.

#include "app/query_form.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"

namespace kelvane {
namespace {

struct NumberCase {
  const char* code;
  std::string first;
  std::string last;
  const char* refusal;  // UTF-8; nullptr: the query may run
};

TEST(QueryFormMessage, NumberRangesAreCheckedAsWholeNumbers) {
  const std::string longNumber(40, '9');
  const NumberCase cases[] = {
      // The fields are looked at in order, and an empty one is named first.
      {"", "abc", "", "请输入发票代码"},
      {"3300", "", "x", "请输入起始发票号码"},
      {"3300", "x", "", "请输入终止发票号码"},
      // Numbers compare by value, whatever their leading zeros.
      {"3300", "3311530", "03311531", nullptr},
      {"3300", "03311531", "3311530", "起始号码不能大于终止号码"},
      {"3300", "5", "10", nullptr},
      {"3300", "10", "5", "起始号码不能大于终止号码"},
      {"3300", "9", "10", nullptr},
      {"3300", "00000002", "2", nullptr},
      {"3300", "0", "000", nullptr},
      {"3300", "1", "0", "起始号码不能大于终止号码"},
      // Longer than any integer type holds.
      {"3300", longNumber, "1" + longNumber, nullptr},
      {"3300", "1" + longNumber, longNumber, "起始号码不能大于终止号码"},
      {"3300", "000" + longNumber + "8", longNumber + "9", nullptr},
      {"3300", longNumber + "9", longNumber + "8", "起始号码不能大于终止号码"},
      // Anything but ASCII digits, in either field, whatever the order would say.
      {"3300", "12a", "13", "发票号码只能包含数字"},
      {"3300", "1", " 2", "发票号码只能包含数字"},
      {"3300", "-5", "3", "发票号码只能包含数字"},
      {"3300", "1.0", "2", "发票号码只能包含数字"},
      {"3300", "9", Gbk("１０"), "发票号码只能包含数字"},
  };
  for (const NumberCase& c : cases) {
    QueryForm form;
    form.byDate = false;
    form.invoiceCode = c.code;
    form.numberFrom = c.first;
    form.numberTo = c.last;
    SCOPED_TRACE("'" + c.first + "' to '" + c.last + "'");
    EXPECT_EQ(QueryFormMessage(form), c.refusal ? Gbk(c.refusal) : std::string());
  }
}

}  // namespace
}  // namespace kelvane
