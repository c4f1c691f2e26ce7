/*
 * Collects the application's parts through chained setters that each return the builder; the
 * friend Application then reads the key, plugins, shared state registry and handler.
 */
#include "shell/shell_builder.h"

#include <array>
#include <cstdint>

#include "platform/system.h"

namespace tindral::shell {
namespace {

std::string draw_key() {
  std::array<uint8_t, 32> bytes{};
  platform::random_bytes(bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  key.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // Each byte becomes two lowercase hex digits, high nibble first, so the 32 bytes give 64
    // digits: the byte 0x3f appends "3f".
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 0xF]);
  }
  return key;
}

}  // namespace

ShellBuilder::ShellBuilder()
    : key_(draw_key()),
      states_(std::make_shared<StateRegistry>()),
      handler_([](CommandCall&) { return false; }) {}

ShellBuilder& ShellBuilder::register_plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.add(std::move(plugin));
  return *this;
}

ShellBuilder& ShellBuilder::set_command_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

}  // namespace tindral::shell
