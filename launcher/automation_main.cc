// The end-to-end tests' launcher: the shipped program with one difference.
// Started with --tindral-allow-automation (WebKitWebDriver passes it from the
// session's capabilities) its window may be driven by the driver.
#include <string_view>

#include "lib_automation.h"

int main(int argc, char** argv) {
  const bool allow = argc == 2 && std::string_view(argv[1]) == "--tindral-allow-automation";
  tindral::run_allowing_automation(allow);
}
