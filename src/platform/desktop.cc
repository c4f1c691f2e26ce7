/*
 * Chooses the Desktop that commands use: a test's replacement when one is set, otherwise the OS's
 * own.
 */
#include "platform/desktop.h"

namespace tindral::platform {
namespace {

Desktop* replacement_desktop = nullptr;

}  // namespace

Desktop& desktop() { return replacement_desktop != nullptr ? *replacement_desktop : os_desktop(); }

void set_desktop_for_testing(Desktop* replacement) { replacement_desktop = replacement; }

}  // namespace tindral::platform
