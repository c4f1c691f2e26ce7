#include "config/context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tindral::config {
namespace {

std::string decode_base64(const std::string& in) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : in) {
    if (c == '=') break;
    const size_t v = kAlphabet.find(c);
    if (v == std::string::npos) return "<not base64>";
    buffer = (buffer << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

TEST(ContextTest, IdentityBuildAndPackagingSettings) {
  const shell::ApplicationConfig c = application_config();
  EXPECT_EQ(c.product_name, "tindral");
  EXPECT_EQ(c.version, "1.0.0");
  EXPECT_EQ(c.identifier, "com.veltrane.tindral");
  EXPECT_EQ(c.dev_url, "http://127.0.0.1:1420/");
  EXPECT_EQ(c.frontend_dist, "../dist");
  EXPECT_EQ(c.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                               "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_EQ(c.webview_install_mode, shell::WebviewInstallMode::kDownloadBootstrapper);
  EXPECT_NE(c.webview_install_mode, shell::WebviewInstallMode::kFixedRuntime);
  EXPECT_TRUE(c.webview_install_silent);
}

TEST(ContextTest, TheOneWindowMain) {
  const shell::ApplicationConfig c = application_config();
  ASSERT_EQ(c.windows.size(), 1u);
  const shell::WindowConfig& w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  // U+2014 EM DASH is three bytes in UTF-8.
  EXPECT_EQ(w.title, "Tindral \xE2\x80\x94 Spotlight HUD");
  EXPECT_EQ(w.width, 720.0);
  EXPECT_EQ(w.height, 520.0);
  EXPECT_EQ(w.min_width, 640.0);
  EXPECT_EQ(w.min_height, 80.0);
  EXPECT_FALSE(w.max_width.has_value());
  EXPECT_FALSE(w.max_height.has_value());
  EXPECT_FALSE(w.x.has_value());
  EXPECT_FALSE(w.y.has_value());
  EXPECT_TRUE(w.center);
  EXPECT_FALSE(w.decorations);
  EXPECT_TRUE(w.transparent);
  EXPECT_TRUE(w.always_on_top);
  // The shell's defaults that shape the window.
  EXPECT_TRUE(w.create && w.visible && w.focus && w.focusable && w.resizable);
  EXPECT_TRUE(w.maximizable && w.minimizable && w.closable && w.shadow && w.drag_drop_enabled);
  EXPECT_FALSE(w.fullscreen || w.maximized || w.skip_taskbar || w.always_on_bottom);
  EXPECT_FALSE(w.visible_on_all_workspaces || w.content_protected);
  EXPECT_FALSE(w.use_https_scheme || w.zoom_hotkeys_enabled || w.incognito);
}

TEST(ContextTest, TheUpdaterIsTheOnlyPluginWithSettings) {
  const shell::ApplicationConfig c = application_config();
  ASSERT_EQ(c.plugin_settings.size(), 1u);
  const nlohmann::json& updater = c.plugin_settings.at("updater");
  ASSERT_TRUE(updater.is_object());
  EXPECT_EQ(updater.size(), 2u);

  ASSERT_TRUE(updater["endpoints"].is_array());
  ASSERT_EQ(updater["endpoints"].size(), 1u);
  const std::string url = updater["endpoints"][0];
  EXPECT_TRUE(url.starts_with("https://")) << url;
  EXPECT_TRUE(url.ends_with("/releases/download/tindral-latest/latest.json")) << url;

  const std::string pubkey = updater["pubkey"];
  EXPECT_EQ(pubkey.size(), 152u);
  const std::string file = decode_base64(pubkey);
  std::ifstream in(TINDRAL_PUBLIC_KEY_FILE, std::ios::binary);
  EXPECT_EQ(file, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()))
      << "the key is config/minisign.pub";

  // Two lines: a comment naming the key id, then a base64 record of the
  // Ed25519 tag, the same id (little-endian) and the 32-byte key.
  const size_t newline = file.find('\n');
  ASSERT_NE(newline, std::string::npos);
  const std::string comment = file.substr(0, newline);
  const std::string record_line = file.substr(newline + 1);
  ASSERT_TRUE(record_line.ends_with("\n"));
  const std::string prefix = "untrusted comment: minisign public key ";
  ASSERT_TRUE(comment.starts_with(prefix)) << comment;
  const std::string key_id = comment.substr(prefix.size());
  ASSERT_EQ(key_id.size(), 16u);
  const std::string record = decode_base64(record_line.substr(0, record_line.size() - 1));
  ASSERT_EQ(record.size(), 42u);
  EXPECT_EQ(record.substr(0, 2), "Ed");
  std::string id_hex;
  for (int i = 9; i >= 2; --i) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto b = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
    id_hex += kHex[b >> 4];
    id_hex += kHex[b & 0xF];
  }
  EXPECT_EQ(id_hex, key_id);
}

TEST(ContextTest, PackageInformation) {
  const shell::PackageInfo p = package_info();
  EXPECT_EQ(p.name, "tindral");
  EXPECT_EQ(p.version.major, 1u);
  EXPECT_EQ(p.version.minor, 0u);
  EXPECT_EQ(p.version.patch, 0u);
  EXPECT_FALSE(p.authors.empty());
  EXPECT_EQ(p.authors.find('\n'), std::string::npos);
  EXPECT_EQ(p.description, "Tindral - Open Source Sub-Millisecond File Search & Smart Alias");
  EXPECT_EQ(p.crate_name, "tindral");
}

TEST(ContextTest, MakeContextMovesTheGivenAssetSetIn) {
  static const shell::EmbeddedAsset kOne[] = {{"/index.html", {}}};
  static const shell::AssetSet::Table kTable = {[](std::string_view) { return -1; }, kOne, {}};
  const shell::ApplicationContext c = make_context(shell::AssetSet(&kTable));
  EXPECT_EQ(c.assets.list().data(), kOne);
  EXPECT_EQ(c.config.identifier, "com.veltrane.tindral");
  EXPECT_EQ(c.package_info.description, package_info().description);
  // The grants for window "main", as the build resolved them.
  EXPECT_FALSE(c.access_rules.grants.empty());
}

}  // namespace
}  // namespace tindral::config
