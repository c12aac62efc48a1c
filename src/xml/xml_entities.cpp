/*
 * Maps a character entity name to its code point through a fixed table of packed strings, one per
 * hash bucket. LookUpEntity folds the name's ASCII capitals to lower case, sums its bytes to pick
 * a bucket, then walks that bucket's entries until one matches ignoring case. AppendReferenced in
 * the escaping code calls it with a lower-cased name of at most nine characters and treats a
 * result of 0 as no reference.
 */
#include "xml/xml_entities.h"

#include "xml/xml_text.h"

namespace kelvane {
namespace {

// The same modulus that placed every name in the table below; changing it without re-bucketing
// every entry would send look-ups to the wrong string.
constexpr int kEntityBucketCount = 130;

// The 252 character entity references of HTML 4.01 and "apos", bucketed by the sum of the
// bytes of the lower-case name modulo 130. An entry is the name's length (one digit), the
// code point (four digits) and the name; where two names differ only in letter case, the
// spelling with a capital comes first and so wins a lower-case look-up.
constexpr const char* kEntityBuckets[kEntityBucketCount] = {
    /*   0 */ "60216Oslash60248oslash60217Ugrave60249ugrave",
    /*   1 */ "58968lceil50937Omega50969omega60221Yacute60253yacute",
    /*   2 */ "50916Delta50948delta50206Icirc50238icirc68472weierp",
    /*   3 */ "40185sup1",
    /*   4 */ "68970lfloor40178sup2",
    /*   5 */ "60164curren50922Kappa50954kappa58212mdash40179sup3",
    /*   6 */ "59830diams58211ndash",
    /*   7 */ "68855otimes58969rceil",
    /*   8 */ "50212Ocirc50244ocirc50338OElig50339oelig58482trade",
    /*   9 */ "50197Aring50229aring50931Sigma50963sigma",
    /*  10 */ "50180acute68971rfloor50732tilde",
    /*  11 */ "68249lsaquo",
    /*  12 */ "58734infin68201thinsp",
    /*  13 */ "50161iexcl",
    /*  14 */ "50920Theta50952theta50219Ucirc50251ucirc",
    /*  15 */ "58254oline",
    /*  16 */ "58260frasl68727lowast",
    /*  17 */ "59827clubs60191iquest68250rsaquo",
    /*  18 */ "58629crarr50181micro",
    /*  19 */ "58222bdquo",
    /*  20 */ "",
    /*  21 */ "60177plusmn58243Prime58242prime",
    /*  22 */ "40914Beta40946beta",
    /*  23 */ "",
    /*  24 */ "",
    /*  25 */ "",
    /*  26 */ "50171laquo50215times",
    /*  27 */ "40710circ",
    /*  28 */ "49001lang",
    /*  29 */ "58220ldquo40175macr",
    /*  30 */ "40182para50163pound48476real",
    /*  31 */ "",
    /*  32 */ "58713notin50187raquo",
    /*  33 */ "48773cong50223szlig50978upsih",
    /*  34 */ "58776asymp58801equiv49002rang58218sbquo",
    /*  35 */ "48659dArr48595darr40402fnof58221rdquo50222THORN50254thorn",
    /*  36 */ "40162cent58722minus",
    /*  37 */ "58707exist40170ordf",
    /*  38 */ "",
    /*  39 */ "58709empty48660hArr48596harr40921Iota40953iota",
    /*  40 */ "",
    /*  41 */ "40196Auml40228auml48226bull40167sect48838sube",
    /*  42 */ "",
    /*  43 */ "48656lArr48592larr58853oplus",
    /*  44 */ "30176deg58216lsquo40186ordm",
    /*  45 */ "40039apos40203Euml40235euml48712isin40160nbsp",
    /*  46 */ "40918Zeta40950zeta",
    /*  47 */ "38743and48195emsp48719prod",
    /*  48 */ "38745cap30935Chi30967chi48194ensp",
    /*  49 */ "40207Iuml40239iuml48706part48869perp48658rArr48594rarr",
    /*  50 */ "38736ang48836nsub58217rsquo",
    /*  51 */ "",
    /*  52 */ "48901sdot48657uArr48593uarr",
    /*  53 */ "40169copy48364euro",
    /*  54 */ "30919Eta30951eta",
    /*  55 */ "40214Ouml40246ouml48839supe",
    /*  56 */ "",
    /*  57 */ "",
    /*  58 */ "30038amp30174reg",
    /*  59 */ "48733prop",
    /*  60 */ "",
    /*  61 */ "30208ETH30240eth30934Phi30966phi40220Uuml40252uuml",
    /*  62 */ "",
    /*  63 */ "",
    /*  64 */ "",
    /*  65 */ "40376Yuml40255yuml",
    /*  66 */ "",
    /*  67 */ "40034quot48204zwnj",
    /*  68 */ "38746cup68756there4",
    /*  69 */ "30929Rho30961rho38764sim",
    /*  70 */ "38834sub30932Tau30964tau",
    /*  71 */ "38747int38206lrm38207rlm",
    /*  72 */ "30936Psi30968psi30165yen",
    /*  73 */ "",
    /*  74 */ "28805ge30168uml",
    /*  75 */ "30982piv",
    /*  76 */ "",
    /*  77 */ "30172not",
    /*  78 */ "",
    /*  79 */ "28804le",
    /*  80 */ "30173shy",
    /*  81 */ "39674loz28800ne38721sum",
    /*  82 */ "",
    /*  83 */ "",
    /*  84 */ "38835sup",
    /*  85 */ "28715ni",
    /*  86 */ "",
    /*  87 */ "20928Pi20960pi38205zwj",
    /*  88 */ "",
    /*  89 */ "20062gt60923Lambda60955lambda",
    /*  90 */ "",
    /*  91 */ "",
    /*  92 */ "60199Ccedil60231ccedil",
    /*  93 */ "",
    /*  94 */ "20060lt",
    /*  95 */ "28744or20926Xi20958xi",
    /*  96 */ "20924Mu20956mu",
    /*  97 */ "20925Nu20957nu",
    /*  98 */ "68225Dagger68224dagger",
    /*  99 */ "80977thetasym",
    /* 100 */ "",
    /* 101 */ "",
    /* 102 */ "",
    /* 103 */ "78501alefsym",
    /* 104 */ "",
    /* 105 */ "",
    /* 106 */ "",
    /* 107 */ "60193Aacute60225aacute60195Atilde60227atilde",
    /* 108 */ "",
    /* 109 */ "60247divide70927Omicron70959omicron",
    /* 110 */ "60192Agrave60224agrave",
    /* 111 */ "60201Eacute60233eacute60962sigmaf",
    /* 112 */ "70917Epsilon70949epsilon",
    /* 113 */ "",
    /* 114 */ "60200Egrave60232egrave",
    /* 115 */ "60205Iacute60237iacute",
    /* 116 */ "",
    /* 117 */ "",
    /* 118 */ "68230hellip60204Igrave60236igrave",
    /* 119 */ "60166brvbar",
    /* 120 */ "68704forall58711nabla60209Ntilde60241ntilde69824spades",
    /* 121 */ "60189frac1260183middot60211Oacute60243oacute60213Otilde60245otilde",
    /* 122 */ "",
    /* 123 */ "50184cedil60188frac14",
    /* 124 */ "50194Acirc50226acirc50198AElig50230aelig60210Ograve60242ograve",
    /* 125 */ "60190frac3450915Gamma50947gamma58465image58730radic",
    /* 126 */ "60352Scaron60353scaron",
    /* 127 */ "69829hearts60218Uacute60250uacute",
    /* 128 */ "50913Alpha50945alpha50202Ecirc50234ecirc70933Upsilon70965upsilon",
    /* 129 */ "68240permil",
};

}  // namespace

int LookUpEntity(std::string_view name) {
  unsigned sum = 0;
  // Upper-case ASCII letters are folded before summing, so every spelling of a name lands in the
  // same bucket as its lower-case form. Example: "Ab" gives 97 + 98 = 195, and 195 % 130 = 65.
  // Bytes above 0x7F are summed as unsigned values, so the index stays within the 130 buckets.
  for (char c : name) sum += static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  // An empty bucket string ends the loop at once, and the loop also stops at the zero after a
  // bucket's last entry.
  for (const char* entry = kEntityBuckets[sum % kEntityBucketCount]; *entry;) {
    // The length is a single digit, so a stored name has at most nine characters. That matches the
    // nine characters AppendReferenced collects between "&" and ";".
    const int length = entry[0] - '0';
    // Each entry has five header bytes before its name. The compare ignores case, and the first
    // match in the bucket wins, so the order of entries within a bucket decides which of two case
    // variants is returned.
    if (NamesEqual(std::string_view(entry + 5, length), name, true)) {
      // The four decimal digits are combined most significant first, so a code point can be at
      // most 9999.
      return (entry[1] - '0') * 1000 + (entry[2] - '0') * 100 + (entry[3] - '0') * 10 +
             (entry[4] - '0');
    }
    // Skips the header and the name to the next entry; the bucket string holds the entries back to
    // back without separators.
    entry += 5 + length;
  }
  // No entry matched, or the bucket was empty. AppendReferenced then sees a zero unit and leaves
  // the reference as written.
  return 0;
}

}  // namespace kelvane
