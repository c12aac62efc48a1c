/*
 * Holds one invoice's 44 texts and turns the disk's 40 items per invoice into them. Two tables of
 * member pointers drive it: kMembers follows export order for Field(pos), and kDiskItemFields
 * follows the disk's item order for DecodeDiskFields. DecodeDiskFields fills a fresh record, trims
 * it, reshapes dates and times and sets the derived fields. InvoiceDefect then checks a decoded
 * record, using StateWord and the date rule, before the record is treated as an invoice.
 */
#include "taxdisk/invoice_record.h"

#include "platform/code_page.h"

namespace kelvane {
namespace {

using Member = std::string InvoiceRecord::*;

// Must list the members in exactly the order of kFieldNames, because Field(pos) indexes this
// table: position 3 gives kprq, and position 43 gives lgrq.
constexpr std::array<Member, InvoiceRecord::kFieldCount> kMembers = {
    &InvoiceRecord::fpdm,    &InvoiceRecord::fphm,      &InvoiceRecord::jqbh,
    &InvoiceRecord::kprq,    &InvoiceRecord::kpsj,      &InvoiceRecord::skm,
    &InvoiceRecord::ghdw,    &InvoiceRecord::sfzhm,     &InvoiceRecord::scqymc,
    &InvoiceRecord::cllx,    &InvoiceRecord::cpxh,      &InvoiceRecord::cd,
    &InvoiceRecord::hgzs,    &InvoiceRecord::jkzmsh,    &InvoiceRecord::sjdh,
    &InvoiceRecord::fdjhm,   &InvoiceRecord::clsbdh,    &InvoiceRecord::jshj,
    &InvoiceRecord::xhdwmc,  &InvoiceRecord::nsrsbh,    &InvoiceRecord::dh,
    &InvoiceRecord::zh,      &InvoiceRecord::dz,        &InvoiceRecord::khyh,
    &InvoiceRecord::zzssl,   &InvoiceRecord::zzsse,     &InvoiceRecord::dkdw_mc,
    &InvoiceRecord::dkdw_dm, &InvoiceRecord::zgswjg_mc, &InvoiceRecord::zgswjg_dm,
    &InvoiceRecord::bhsj,    &InvoiceRecord::dw,        &InvoiceRecord::xcrs,
    &InvoiceRecord::bz,      &InvoiceRecord::kpr,       &InvoiceRecord::kplx,
    &InvoiceRecord::dkbz,    &InvoiceRecord::fpstate,   &InvoiceRecord::zfrq,
    &InvoiceRecord::zfsj,    &InvoiceRecord::zfr,       &InvoiceRecord::tpdm,
    &InvoiceRecord::tphm,    &InvoiceRecord::lgrq};

// The record field that each disk item (1 to 40) goes to; item 4 has none.
constexpr std::array<Member, kDiskItemsPerInvoice> kDiskItemFields = {
    &InvoiceRecord::jshj,      &InvoiceRecord::bhsj,
    &InvoiceRecord::zzsse,     nullptr,
    &InvoiceRecord::zzssl,     &InvoiceRecord::clsbdh,
    &InvoiceRecord::ghdw,      &InvoiceRecord::scqymc,
    &InvoiceRecord::cllx,      &InvoiceRecord::cpxh,
    &InvoiceRecord::cd,        &InvoiceRecord::hgzs,
    &InvoiceRecord::jkzmsh,    &InvoiceRecord::sjdh,
    &InvoiceRecord::fdjhm,     &InvoiceRecord::dh,
    &InvoiceRecord::zh,        &InvoiceRecord::dz,
    &InvoiceRecord::khyh,      &InvoiceRecord::dw,
    &InvoiceRecord::xcrs,      &InvoiceRecord::kpr,
    &InvoiceRecord::sfzhm,     &InvoiceRecord::tpdm,
    &InvoiceRecord::tphm,      &InvoiceRecord::fpstate,
    &InvoiceRecord::fpdm,      &InvoiceRecord::fphm,
    &InvoiceRecord::skm,       &InvoiceRecord::kprq,
    &InvoiceRecord::kpsj,      &InvoiceRecord::xhdwmc,
    &InvoiceRecord::nsrsbh,    &InvoiceRecord::zgswjg_mc,
    &InvoiceRecord::zgswjg_dm, &InvoiceRecord::jqbh,
    &InvoiceRecord::bz,        &InvoiceRecord::zfr,
    &InvoiceRecord::zfrq,      &InvoiceRecord::zfsj};

// Only spaces are trimmed, so "  ab " becomes "ab", while tabs and other bytes stay. An item made
// only of spaces, or an empty item, becomes an empty text.
std::string TrimBlanks(std::string_view text) {
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return std::string(text.substr(begin, text.find_last_not_of(' ') - begin + 1));
}

// "HHMMSS" becomes "HH:MM:SS"; any other length stays as it is.
void ReshapeTime(std::string& time) {
  // The insert at 4 comes first so that the insert at 2 does not shift its position: "123456"
  // becomes "1234:56", then "12:34:56".
  if (time.size() != 6) return;
  time.insert(4, 1, ':');
  time.insert(2, 1, ':');
}

// A minus goes in front unless the text already holds one anywhere, so an amount is never signed
// twice: "100.00" becomes "-100.00", and "-5" stays "-5". An empty amount stays empty.
void SignAmount(std::string& amount) {
  if (!amount.empty() && amount.find('-') == std::string::npos) amount.insert(0, 1, '-');
}

}  // namespace

// A negative pos converts to a huge index, so at() throws for it as well as for 44 and above.
std::string& InvoiceRecord::Field(int pos) { return this->*kMembers.at(pos); }

const std::string& InvoiceRecord::Field(int pos) const { return this->*kMembers.at(pos); }

// The insert at 6 comes before the one at 4 so that both positions count from the original text:
// "12345678" becomes "123456-78", then "1234-56-78".
std::string RecordDate(std::string_view diskDate) {
  std::string date(diskDate);
  if (date.size() == 8) {
    date.insert(6, 1, '-');
    date.insert(4, 1, '-');
  }
  return date;
}

// The words are built once, on the first call, and indexed by the code's second digit, so "03"
// picks index 3, "正票作废".
std::string StateWord(const std::string& fpstate) {
  static const std::array<std::string, 5> kWords = {Gbk("正票"), Gbk("负票"), Gbk("空白作废"),
                                                    Gbk("正票作废"), Gbk("负票作废")};
  // Only the five texts "00" to "04" pass; "4", "05" and "004" all give an empty word.
  if (fpstate.size() != 2 || fpstate[0] != '0' || fpstate[1] < '0' || fpstate[1] > '4') {
    return {};
  }
  return kWords[fpstate[1] - '0'];
}

namespace {

// An empty text does not count as digits, so an empty code or number is a defect.
bool IsDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// A date as records hold it: four digits of year, then month and day of one or two digits
// each, joined by '-'.
bool IsDate(std::string_view date) {
  // The first '-' must sit at index 4; "1234-5-6" gives first 4, second 6, month "5" and day "6",
  // and is accepted.
  const size_t first = date.find('-');
  const size_t second = first == std::string_view::npos ? first : date.find('-', first + 1);
  if (first != 4 || second == std::string_view::npos) return false;
  const std::string_view year = date.substr(0, first);
  const std::string_view month = date.substr(first + 1, second - first - 1);
  const std::string_view day = date.substr(second + 1);
  if (!IsDigits(year) || !IsDigits(month) || !IsDigits(day) || month.size() > 2 || day.size() > 2) {
    return false;
  }
  // Each part has been checked to be one or two digits, so stoi cannot fail here. The day is
  // checked only against 1 to 31, whatever the month.
  const int m = std::stoi(std::string(month));
  const int d = std::stoi(std::string(day));
  return m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

}  // namespace

// The checks run in this order, and only the first one that fails is named in the message.
std::optional<std::string> InvoiceDefect(const InvoiceRecord& record) {
  const char* defect = nullptr;
  if (!IsDigits(record.fpdm)) {
    defect = "发票代码不是数字";
  } else if (!IsDigits(record.fphm)) {
    defect = "发票号码不是数字";
  } else if (StateWord(record.fpstate).empty()) {
    defect = "发票状态不是00至04";
  } else if (!IsDate(record.kprq)) {
    defect = "开票日期不是日期";
  } else {
    return std::nullopt;
  }
  return Gbk(defect) + Gbk("，税控盘返回的这条记录不能作为发票导出；请核对税控盘里的这张发票，"
                           "或请技术支持检查税控盘");
}

bool DecodeDiskFields(std::span<const std::string_view> items, InvoiceRecord* out) {
  if (items.size() != kDiskItemsPerInvoice) return false;
  InvoiceRecord record;
  // Item 4 has no field, so it is read but dropped; each item goes through TrimBlanks before any
  // reshaping.
  for (size_t i = 0; i < items.size(); ++i) {
    if (kDiskItemFields[i] != nullptr) record.*kDiskItemFields[i] = TrimBlanks(items[i]);
  }
  record.kprq = RecordDate(record.kprq);
  ReshapeTime(record.kpsj);
  // The zero void date and time are emptied before they are reshaped, so that they do not become
  // "0000-00-00" and "00:00:00".
  if (record.zfrq == "00000000") record.zfrq.clear();
  if (record.zfsj == "000000") record.zfsj.clear();
  record.zfrq = RecordDate(record.zfrq);
  ReshapeTime(record.zfsj);
  // The issuing unit is copied after decoding, so it always matches the seller's trimmed name and
  // number.
  record.dkdw_mc = record.xhdwmc;
  record.dkdw_dm = record.nsrsbh;
  // Assigned as characters: GCC 12 at -O3 takes a literal assignment here for an
  // overlapping copy and stops the release build with a false -Wrestrict.
  record.kplx.assign(1, '1');
  record.dkbz.assign(1, '1');
  // Only states "01" and "04" are negative; their total, price and tax are signed, while the rate
  // is not.
  if (record.fpstate == "01" || record.fpstate == "04") {
    SignAmount(record.jshj);
    SignAmount(record.bhsj);
    SignAmount(record.zzsse);
  }
  *out = std::move(record);
  return true;
}

}  // namespace kelvane
