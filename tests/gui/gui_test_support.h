#pragma once

// What the desktop program's tests share: one QApplication for the whole test program
// (offscreen unless the environment asks for another platform), the recording fakes of the
// core's ports, and a way to act on the next modal window while the code under test runs it.

#include <QWidget>
#include <functional>

#include "fake_ports.h"

namespace kelvane {

// Runs `act` on the next modal widget once one is open, from the event loop of whoever runs
// it; the test fails if none opens within a few seconds.
void OnNextModal(std::function<void(QWidget*)> act);

}  // namespace kelvane
