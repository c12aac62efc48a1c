#pragma once

// The program's icon (a sheet with a car), for its windows and the notification area.

#include <QIcon>

namespace kelvane {

QIcon ApplicationIcon();

}  // namespace kelvane
