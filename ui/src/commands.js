// Every command call of the page goes through invokeCommand, which never
// fails towards its caller: outside the shell, or when a call fails, the page
// carries on with the built-in answers of mockResponse.

// Warnings carry the name of the bridge's message channel, the road every
// command call takes, so that a log line says where the call failed.
const COMMAND_CHANNEL = 'tindral';

let coreModule = null;

function insideShell() {
  return window.__TINDRAL_INTERNALS__ != null;
}

function loadCore() {
  if (coreModule === null) {
    coreModule = import('./core.js').catch((error) => {
      // Forget the failed load so that a later call may try again.
      coreModule = null;
      throw error;
    });
  }
  return coreModule;
}

const DEMO_DRIVES = [
  { letter: 'C:\\', name: 'System Boot SSD', totalSpaceGb: 512, freeSpaceGb: 198 },
  { letter: 'D:\\', name: 'Enterprise NVMe Storage', totalSpaceGb: 2048, freeSpaceGb: 1420 },
  { letter: 'E:\\', name: 'Secure Encrypted Backup', totalSpaceGb: 4096, freeSpaceGb: 3100 },
];

export function mockResponse(command, args = {}) {
  if (command === 'list_connected_drives') {
    return DEMO_DRIVES.map((drive) => ({ ...drive }));
  }
  return {};
}

// `onPartial`, when given, is handed the rows of a long reply's list that
// have come so far, each time as a reply of its own, while the rest is on
// its way; the whole reply is still the result. A call that fails after
// some rows came ends in the fallback answer like any other.
export async function invokeCommand(command, args = {}, onPartial = undefined) {
  if (insideShell()) {
    try {
      const core = await loadCore();
      return await core.invoke(command, args, onPartial);
    } catch (error) {
      console.warn(`[${COMMAND_CHANNEL}] ${command}:`, error);
    }
  }
  return mockResponse(command, args);
}

export async function revealInFolder(path) {
  await invokeCommand('open_file_folder', { filePath: path });
}

export async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}
