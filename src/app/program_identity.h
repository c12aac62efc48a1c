#pragma once

// What the program calls itself where a person sees it: its version, the main window's
// caption, and the warning that it runs on Kelvane's stand-in device library, on a demo disk
// rather than a tax disk. Texts are GBK.

#include <string>

namespace kelvane {

// The build's version, "1.7": the one number that the caption, the terminal's --version, the
// manifest and the setup programs show.
std::string ProgramVersion();

// "机动车发票导出v1.7" (the major and minor version); on the stand-in followed by
// "（演示税控盘）", so that nobody takes a demo workstation for one that exports real invoices.
std::string MainWindowCaption(bool onStandIn);

// The warning a terminal prints once it has bound the stand-in: the library is Kelvane's demo,
// not the vendor's, and what it lists and exports is demo data.
std::string StandInWarning();

}  // namespace kelvane
