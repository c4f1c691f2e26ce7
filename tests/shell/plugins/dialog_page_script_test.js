// The dialog page script in isolation: alert and confirm become calls of
// "plugin:dialog|message". Run with node --test.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const vm = require("node:vm");

const source = fs.readFileSync(process.argv[2] || process.env.TINDRAL_DIALOG_SCRIPT, "utf8");

function load(answer) {
  const calls = [];
  const window = {
    alert: () => "native",
    confirm: () => "native",
    __TINDRAL_INTERNALS__: {
      invoke(command, args) {
        // Objects made inside the script's context are compared by value.
        calls.push(JSON.parse(JSON.stringify([command, args])));
        return answer(command, args);
      },
    },
  };
  vm.runInNewContext(source, { window });
  return { window, calls };
}

test("alert sends the message with an OK button", async () => {
  const { window, calls } = load(() => Promise.resolve(true));
  assert.strictEqual(await window.alert(42), undefined);
  assert.deepStrictEqual(calls, [["plugin:dialog|message", { message: "42", kind: "info", buttons: "Ok" }]]);
});

test("confirm settles to the user's choice and to false on a failed call", async () => {
  const yes = load(() => Promise.resolve(true));
  assert.strictEqual(await yes.window.confirm("Go?"), true);
  assert.deepStrictEqual(yes.calls[0][1], { message: "Go?", kind: "warning", buttons: "OkCancel" });
  assert.strictEqual(await load(() => Promise.resolve(false)).window.confirm("Go?"), false);
  assert.strictEqual(await load(() => Promise.reject("Command plugin:dialog|message not allowed by ACL")).window.confirm("Go?"), false);
});

test("without the bridge the page keeps its own functions", () => {
  const window = { alert: () => "native", confirm: () => "native" };
  vm.runInNewContext(source, { window });
  assert.strictEqual(window.alert(), "native");
});
