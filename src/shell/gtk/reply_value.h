#ifndef TINDRAL_SHELL_GTK_REPLY_VALUE_H_
#define TINDRAL_SHELL_GTK_REPLY_VALUE_H_

#include "shell/command_call.h"

typedef struct _JSCContext JSCContext;
typedef struct _JSCValue JSCValue;

namespace tindral::shell::gtk {

// The string that the bridge's promise receives for `reply`: "s" + the JSON
// text of a success, "e" + the error text of a failure. The tag goes in front
// of the payload inside the payload's own buffer, and that buffer is handed to
// JavaScriptCore as it is, so a reply of tens of megabytes is copied once, into
// the JavaScript string. Returns a new reference.
// REQUIRES: the thread that runs `context` (the main thread).
JSCValue* reply_to_js_string(JSCContext* context, Reply reply);

}  // namespace tindral::shell::gtk

#endif  // TINDRAL_SHELL_GTK_REPLY_VALUE_H_
