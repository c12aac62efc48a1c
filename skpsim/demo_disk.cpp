#include "demo_disk.h"

#include <array>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

#include "calendar.h"
#include "disk_fields.h"

namespace kelvane::skpsim {
namespace {

struct VehicleModel {
  std::string_view maker;
  std::string_view wmi;  // world manufacturer identifier, the VIN's first three characters
  std::string_view model;
  std::string_view type;
  std::string_view origin;
  std::string_view enginePrefix;
  std::string_view seats;
  int basePrice;  // yuan, tax included
  bool imported;
};

constexpr std::array<VehicleModel, 8> kModels = {{
    {"上汽大众汽车有限公司", "LSV", "大众汽车牌SVW7187LSD", "轿车", "上海", "DKX", "5", 189900,
     false},
    {"一汽-大众汽车有限公司", "LFV", "大众牌FV7151FBDWG", "轿车", "长春", "DJS", "5", 129800,
     false},
    {"东风日产乘用车公司", "LGB", "东风日产牌DFL7168VBL1", "轿车", "广州", "HR16", "5", 119900,
     false},
    {"广汽本田汽车有限公司", "LHG", "雅阁牌HG7203AC", "轿车", "广州", "K20C", "5", 179800, false},
    {"华晨宝马汽车有限公司", "LBV", "宝马牌BMW7200GL", "轿车", "沈阳", "B48B", "5", 349900, false},
    {"长安福特汽车有限公司", "LVS", "福特牌CAF6480A51", "多用途乘用车", "重庆", "CAF", "7", 229800,
     false},
    {"上汽通用五菱汽车股份有限公司", "LZW", "五菱牌LZW6470BAF", "多用途乘用车", "柳州", "LJO", "7",
     68800, false},
    {"梅赛德斯-奔驰股份公司", "WDD", "梅赛德斯-奔驰牌GLC260", "运动型多用途乘用车", "德国", "M274",
     "5", 428800, true},
}};

constexpr std::array<std::string_view, 8> kPeople = {"张伟", "李娜", "王秀英", "刘洋",
                                                     "陈静", "杨磊", "赵敏",   "黄俊杰"};
// Names with the characters that an XML writer must escape.
constexpr std::array<std::string_view, 4> kCompanies = {
    "浙江恒信&联合贸易有限公司", "杭州顺达物流有限公司", "宁波<新世纪>汽车租赁有限公司",
    "绍兴市百合花酒店管理有限公司"};
constexpr std::array<std::string_view, 3> kClerks = {"王丽", "周婷", "孙浩"};
constexpr std::array<std::string_view, 4> kRemarks = {"", "", "分期付款", "含上牌服务"};

constexpr std::string_view kSeller = "杭州汇通汽车销售服务有限公司";
constexpr std::string_view kSellerPhone = "0571-88203366";
constexpr std::string_view kSellerAccount = "1202021209900123456";
constexpr std::string_view kSellerAddress = "杭州市西湖区文三路398号";
constexpr std::string_view kSellerBank = "中国工商银行杭州文三路支行";
constexpr std::string_view kTaxOffice = "国家税务总局杭州市西湖区税务局";
constexpr std::string_view kTaxOfficeCode = "13301060000";
constexpr std::string_view kInvoiceCode = "133001920431";

// The states in the order a dozen invoices take them: after a normal invoice its red
// counterpart, voided forms of each kind, and an invoice issued one day and voided the
// next, so that the last day always sees both an issue and a void.
constexpr std::array<std::string_view, 12> kStates = {"00", "00", "01", "00", "03", "00",
                                                      "04", "00", "02", "03", "00", "00"};

class Random {
 public:
  explicit Random(uint64_t seed) : engine(seed) {}

  // A number from 0 to `bound` - 1; the engine's raw output keeps the sequence the same
  // with every standard library.
  uint64_t Below(uint64_t bound) { return engine() % bound; }

  template <typename List>
  auto Pick(const List& list) {
    return list[Below(list.size())];
  }

  std::string Digits(int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + Below(10));
    return digits;
  }

  std::string Characters(std::string_view alphabet, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += alphabet[Below(alphabet.size())];
    return text;
  }

 private:
  std::mt19937_64 engine;
};

std::string Money(int64_t cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return text;
}

// The amount in Chinese capital numerals, as printed on the invoice beside the figures.
std::string CapitalAmount(int64_t cents) {
  constexpr std::array<std::string_view, 10> kDigits = {"零", "壹", "贰", "叁", "肆",
                                                        "伍", "陆", "柒", "捌", "玖"};
  constexpr std::array<std::string_view, 4> kPlaces = {"", "拾", "佰", "仟"};
  constexpr std::array<std::string_view, 3> kGroups = {"", "万", "亿"};
  int64_t yuan = cents / 100;
  std::string text;
  for (int group = 2; group >= 0; --group) {
    int64_t divisor = group == 2 ? 100000000 : group == 1 ? 10000 : 1;
    int value = static_cast<int>(yuan / divisor % 10000);
    if (value == 0) continue;
    // A gap of zeros between two non-zero places is read as one "零".
    bool zero = !text.empty() && value < 1000;
    for (int place = 3, scale = 1000; place >= 0; --place, scale /= 10) {
      int digit = value / scale % 10;
      if (digit == 0) {
        zero = zero || !text.empty();
        continue;
      }
      if (zero) text += kDigits[0];
      zero = false;
      text.append(kDigits[digit]).append(kPlaces[place]);
    }
    text += kGroups[group];
  }
  if (text.empty()) text = kDigits[0];
  text += "圆";
  int jiao = static_cast<int>(cents / 10 % 10);
  int fen = static_cast<int>(cents % 10);
  if (jiao > 0) text.append(kDigits[jiao]).append("角");
  if (fen > 0) {
    if (jiao == 0) text += kDigits[0];
    text.append(kDigits[fen]).append("分");
  } else {
    text += "整";
  }
  return text;
}

// A vehicle identification number with its check digit in the ninth place.
std::string Vin(Random& random, std::string_view wmi, std::string_view today) {
  constexpr std::string_view kVinCharacters = "0123456789ABCDEFGHJKLMNPRSTUVWXYZ";
  constexpr std::string_view kYearCodes = "ABCDEFGHJKLMNPRSTVWXY123456789";  // from 2010
  constexpr std::array<int, 17> kWeights = {8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2};
  int year = std::stoi(std::string(today.substr(0, 4)));
  std::string vin = std::string(wmi) + random.Characters(kVinCharacters, 5) + "0" +
                    kYearCodes[static_cast<size_t>((year - 2010) % 30 + 30) % 30] +
                    random.Characters("ABCDEFGHJKLMN", 1) + random.Digits(6);
  auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    constexpr std::string_view kLetters = "ABCDEFGHJKLMNPRSTUVWXYZ";
    constexpr std::array<int, 23> kValues = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4,
                                             5, 7, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    return kValues[kLetters.find(c)];
  };
  int sum = 0;
  for (size_t i = 0; i < vin.size(); ++i) sum += value(vin[i]) * kWeights[i];
  vin[8] = sum % 11 == 10 ? 'X' : static_cast<char>('0' + sum % 11);
  return vin;
}

// A resident identity card number of Hangzhou with its check character.
std::string IdentityCard(Random& random) {
  constexpr std::array<int, 17> kWeights = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  char birth[16];
  std::snprintf(birth, sizeof birth, "%04d%02d%02d", static_cast<int>(1965 + random.Below(36)),
                static_cast<int>(1 + random.Below(12)), static_cast<int>(1 + random.Below(28)));
  std::string id = "330106" + std::string(birth) + random.Digits(3);
  int sum = 0;
  for (size_t i = 0; i < id.size(); ++i) sum += (id[i] - '0') * kWeights[i];
  return id + "10X98765432"[sum % 11];
}

// A unified social credit code of a Hangzhou company with its check character.
std::string CreditCode(Random& random) {
  constexpr std::string_view kCharacters = "0123456789ABCDEFGHJKLMNPQRTUWXY";
  constexpr std::array<int, 17> kWeights = {1,  3,  9,  27, 19, 26, 16, 17, 20,
                                            29, 25, 13, 8,  24, 10, 30, 28};
  std::string code = "91330106" + random.Characters(kCharacters, 9);
  int sum = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    sum += static_cast<int>(kCharacters.find(code[i])) * kWeights[i];
  }
  return code + kCharacters[(31 - sum % 31) % 31];
}

// A tax control code: four lines of the characters the device prints in that box.
std::string TaxControlCode(Random& random) { return random.Characters("0123456789+-*/<>", 108); }

std::string Time(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

void Set(DiskInvoice& invoice, std::string_view field, std::string value) {
  invoice[DiskFieldIndex(field)] = std::move(value);
}

const std::string& Get(const DiskInvoice& invoice, std::string_view field) {
  return invoice[DiskFieldIndex(field)];
}

// The buyer, the vehicle and the amounts of a sale.
void FillSale(DiskInvoice& invoice, Random& random, bool company, int index,
              std::string_view today) {
  const VehicleModel& model = random.Pick(kModels);
  int64_t total = (model.basePrice + static_cast<int64_t>(random.Below(61)) * 100 - 3000) * 100;
  int64_t net = (total * 100 + 56) / 113;  // VAT of 13% on the price, rounded to the cent
  Set(invoice, "jshj", Money(total));
  Set(invoice, "bhsj", Money(net));
  Set(invoice, "zzsse", Money(total - net));
  Set(invoice, "field4", CapitalAmount(total));
  Set(invoice, "zzssl", "13%");
  Set(invoice, "clsbdh", Vin(random, model.wmi, today));
  if (company) {
    Set(invoice, "ghdw", std::string(kCompanies[index / 3 % kCompanies.size()]));
    Set(invoice, "sfzhm", CreditCode(random));
  } else {
    Set(invoice, "ghdw", std::string(random.Pick(kPeople)));
    Set(invoice, "sfzhm", IdentityCard(random));
  }
  Set(invoice, "scqymc", std::string(model.maker));
  Set(invoice, "cllx", std::string(model.type));
  Set(invoice, "cpxh", std::string(model.model));
  Set(invoice, "cd", std::string(model.origin));
  Set(invoice, "hgzs", "WDK" + random.Digits(12));
  if (model.imported) {
    Set(invoice, "jkzmsh", "M22" + random.Digits(12));
    Set(invoice, "sjdh", "3100" + random.Digits(11));
  }
  Set(invoice, "fdjhm", std::string(model.enginePrefix) + random.Digits(6));
  Set(invoice, "xcrs", std::string(model.seats));
  Set(invoice, "skm", TaxControlCode(random));
  Set(invoice, "bz", std::string(random.Pick(kRemarks)));
}

// The same sale with reversed sign: the device delivers the amounts without one.
void FillRedCounterpart(DiskInvoice& invoice, const DiskInvoice& original, Random& random) {
  for (std::string_view field :
       {"jshj", "bhsj", "zzsse", "field4", "zzssl", "clsbdh", "ghdw", "sfzhm", "scqymc", "cllx",
        "cpxh", "cd", "hgzs", "jkzmsh", "sjdh", "fdjhm", "xcrs"}) {
    Set(invoice, field, Get(original, field));
  }
  Set(invoice, "skm", TaxControlCode(random));
  Set(invoice, "bz", "对应正数发票代码:" + Get(original, "fpdm") + "号码:" + Get(original, "fphm"));
}

std::string Line(const DiskInvoice& invoice) {
  std::string line;
  for (size_t i = 0; i < invoice.size(); ++i) {
    if (i > 0) line += '\t';
    line += invoice[i];
  }
  return line + "\n";
}

}  // namespace

std::string DemoDiskIni(const DemoOptions& options) {
  return "; A demo tax disk for the stand-in device library, written by skp-demo.\n"
         "[disk]\n"
         "number=" +
         options.number +
         "\n"
         "password=47104710\n"
         "tries=5\n"
         "kinds=0,2,5\n";
}

std::string DemoInvoices(const DemoOptions& options) {
  Random random(options.seed);
  uint64_t firstNumber = 1000000 + random.Below(8000000);
  std::string clerk(random.Pick(kClerks));

  std::string text;
  for (size_t i = 0; i < kDiskFields.size(); ++i) {
    if (i > 0) text += '\t';
    text += kDiskFields[i];
  }
  text += "\n";

  std::vector<DiskInvoice> invoices;
  int previousOffset = -1;
  int positionInDay = 0;
  for (int i = 0; i < options.count; ++i) {
    // Spread over the days, oldest first, so that invoice numbers rise with the dates.
    int offset = (options.count - 1 - i) * options.days / options.count;
    positionInDay = offset == previousOffset ? positionInDay + 1 : 0;
    previousOffset = offset;
    std::string state(kStates[static_cast<size_t>(i) % kStates.size()]);
    std::string issueDate = ShiftDays(options.today, -offset).value_or(options.today);
    // Office hours from 08:30, later invoices of a day later in it.
    int issueSeconds =
        8 * 3600 + 1800 + (positionInDay * 3000 + static_cast<int>(random.Below(1800))) % 36000;

    DiskInvoice& invoice = invoices.emplace_back();
    char number[16];
    std::snprintf(number, sizeof number, "%08llu",
                  static_cast<unsigned long long>(firstNumber + static_cast<uint64_t>(i)));
    Set(invoice, "fpdm", std::string(kInvoiceCode));
    Set(invoice, "fphm", number);
    Set(invoice, "fpstate", state);
    Set(invoice, "kprq", issueDate);
    Set(invoice, "kpsj", Time(issueSeconds));
    Set(invoice, "xhdwmc", std::string(kSeller));
    Set(invoice, "nsrsbh", "91330106MA2GL8K63X");
    Set(invoice, "dh", std::string(kSellerPhone));
    Set(invoice, "zh", std::string(kSellerAccount));
    Set(invoice, "dz", std::string(kSellerAddress));
    Set(invoice, "khyh", std::string(kSellerBank));
    Set(invoice, "zgswjg_mc", std::string(kTaxOffice));
    Set(invoice, "zgswjg_dm", std::string(kTaxOfficeCode));
    Set(invoice, "jqbh", options.number);
    Set(invoice, "zfrq", "00000000");
    Set(invoice, "zfsj", "000000");

    if (state == "02") {
      // A spoilt blank form: voided where it was issued, with nothing printed on it.
      for (std::string_view field : {"jshj", "bhsj", "zzsse"}) Set(invoice, field, "0.00");
      Set(invoice, "zfr", clerk);
      Set(invoice, "zfrq", issueDate);
      Set(invoice, "zfsj", Get(invoice, "kpsj"));
      continue;
    }
    Set(invoice, "kpr", clerk);
    if (state == "01" || state == "04") {
      FillRedCounterpart(invoice, invoices[invoices.size() - 2], random);
    } else {
      FillSale(invoice, random, i % 3 == 1, i, options.today);
    }
    if (state == "03" || state == "04") {
      // Voided the next working day, or later the same day when issued today.
      int voidOffset = offset > 0 ? offset - 1 : 0;
      Set(invoice, "zfr", clerk);
      Set(invoice, "zfrq", ShiftDays(options.today, -voidOffset).value_or(options.today));
      Set(invoice, "zfsj",
          Time(voidOffset == offset ? issueSeconds + 1200
                                    : 9 * 3600 + static_cast<int>(random.Below(28800))));
    }
  }
  for (const DiskInvoice& invoice : invoices) text += Line(invoice);
  return text;
}

}  // namespace kelvane::skpsim
