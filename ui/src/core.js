// The page-side half of the shell's command channel. It is a module of its
// own so that the page script loads it only once a command is really sent.
// The shell's bridge, injected before the page runs, owns the transport and
// the per-run key; this module only forwards to it.
export function invoke(command, args, onPartial) {
  return window.__TINDRAL_INTERNALS__.invoke(command, args, onPartial);
}
