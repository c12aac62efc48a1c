#pragma once

// One motor-vehicle sales invoice as read from the tax disk: 44 GBK texts named after the
// export elements and kept in export order, and the decoding of the disk's items into it.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

struct InvoiceRecord {
  static constexpr int kFieldCount = 44;
  // The fields' names, in the order of the members below.
  static constexpr std::array<const char*, kFieldCount> kFieldNames = {
      "fpdm",    "fphm",      "jqbh",      "kprq", "kpsj",   "skm",  "ghdw",  "sfzhm",  "scqymc",
      "cllx",    "cpxh",      "cd",        "hgzs", "jkzmsh", "sjdh", "fdjhm", "clsbdh", "jshj",
      "xhdwmc",  "nsrsbh",    "dh",        "zh",   "dz",     "khyh", "zzssl", "zzsse",  "dkdw_mc",
      "dkdw_dm", "zgswjg_mc", "zgswjg_dm", "bhsj", "dw",     "xcrs", "bz",    "kpr",    "kplx",
      "dkbz",    "fpstate",   "zfrq",      "zfsj", "zfr",    "tpdm", "tphm",  "lgrq"};

  // The field at `pos` in export order. `pos` must lie in 0 to kFieldCount - 1; any other
  // value is a programming error, stopped by std::out_of_range before it touches memory.
  std::string& Field(int pos);
  const std::string& Field(int pos) const;

  bool operator==(const InvoiceRecord&) const = default;

  std::string fpdm;       // invoice code
  std::string fphm;       // invoice number
  std::string jqbh;       // machine number of the tax device
  std::string kprq;       // issue date
  std::string kpsj;       // issue time
  std::string skm;        // tax control code
  std::string ghdw;       // buyer
  std::string sfzhm;      // buyer's identity card or organisation code number
  std::string scqymc;     // manufacturer's name
  std::string cllx;       // vehicle type
  std::string cpxh;       // make and model
  std::string cd;         // place of origin
  std::string hgzs;       // certificate of conformity number
  std::string jkzmsh;     // import certificate number
  std::string sjdh;       // commodity inspection number
  std::string fdjhm;      // engine number
  std::string clsbdh;     // vehicle identification number
  std::string jshj;       // total amount including tax
  std::string xhdwmc;     // seller's name
  std::string nsrsbh;     // seller's taxpayer identification number
  std::string dh;         // seller's telephone
  std::string zh;         // seller's bank account
  std::string dz;         // seller's address
  std::string khyh;       // seller's bank
  std::string zzssl;      // VAT rate
  std::string zzsse;      // VAT amount
  std::string dkdw_mc;    // name of the issuing unit
  std::string dkdw_dm;    // code of the issuing unit
  std::string zgswjg_mc;  // competent tax office, name
  std::string zgswjg_dm;  // competent tax office, code
  std::string bhsj;       // price excluding tax
  std::string dw;         // tonnage
  std::string xcrs;       // passenger capacity
  std::string bz;         // remarks
  std::string kpr;        // drawer
  std::string kplx;       // issue type
  std::string dkbz;       // issued-on-behalf flag
  std::string fpstate;    // state code "00" to "04"
  std::string zfrq;       // void date
  std::string zfsj;       // void time
  std::string zfr;        // who voided the invoice
  std::string tpdm;
  std::string tphm;
  std::string lgrq;
};

using InvoiceList = std::vector<InvoiceRecord>;

// Number of items the disk delivers for one invoice.
inline constexpr size_t kDiskItemsPerInvoice = 40;

// A disk date as records hold it: "YYYYMMDD" becomes "YYYY-MM-DD"; a text of any other
// length stays as it is.
std::string RecordDate(std::string_view diskDate);

// The word shown for a state code, in GBK: "正票", "负票", "空白作废", "正票作废" or
// "负票作废" for "00" to "04"; empty for any other code.
std::string StateWord(const std::string& fpstate);

// Why a decoded record cannot be an invoice, in GBK words for the clerk, or nothing when it
// can: its code or number is not all digits, its state is not "00" to "04", or its issue date
// is no date (YYYY-MM-DD, month and day of one or two digits). Such a record (a device that shifted
// or garbled its answer) must not become an export file, nor be looked up in the upload log.
std::optional<std::string> InvoiceDefect(const InvoiceRecord& record);

// Decodes one invoice's items, in the disk's order, into `out`: blanks trimmed, dates and
// times reshaped, zero void date and time emptied, the issuing unit copied from the
// seller, the fixed fields set, and the amounts of negative invoices ("01", "04") signed.
// False, with `out` untouched, unless there are exactly kDiskItemsPerInvoice items.
bool DecodeDiskFields(std::span<const std::string_view> items, InvoiceRecord* out);

}  // namespace kelvane
