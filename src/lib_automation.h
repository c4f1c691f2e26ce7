#ifndef TINDRAL_LIB_AUTOMATION_H_
#define TINDRAL_LIB_AUTOMATION_H_

namespace tindral {

// run(), for the end-to-end tests' own launcher only: with `allow` the window
// may be driven by WebKitWebDriver. The shipped program calls run().
[[noreturn]] void run_allowing_automation(bool allow);

}  // namespace tindral

#endif  // TINDRAL_LIB_AUTOMATION_H_
