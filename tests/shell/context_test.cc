#include "config/context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/application.h"
#include "shell/event_loop.h"
#include "shell/shell_builder.h"
#include "support/fake_event_loop.h"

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

// The names and the version are the build's own: CMake's project name and
// version, which the executables and the Windows version block carry too.
TEST(ContextTest, NamesAndVersionAreTheBuilds) {
  const shell::ApplicationConfig c = application_config();
  const shell::PackageInfo p = package_info();
  EXPECT_EQ(c.version, TINDRAL_PROJECT_VERSION);
  EXPECT_EQ(std::to_string(p.version.major) + "." + std::to_string(p.version.minor) + "." +
                std::to_string(p.version.patch),
            TINDRAL_PROJECT_VERSION);
  for (const std::string& name : {c.product_name, p.name, p.crate_name})
    EXPECT_EQ(name, TINDRAL_PROJECT_NAME);
}

// "../dist" is named from config/: it is the folder the build embeds. The
// icons are named from the repository root: each is a file there of the kind
// its name says.
TEST(ContextTest, TheDistFolderAndTheIconsAreTheBuildsFiles) {
  namespace fs = std::filesystem;
  const shell::ApplicationConfig c = application_config();
  EXPECT_EQ((fs::path(TINDRAL_SOURCE_DIR) / "config" / c.frontend_dist).lexically_normal(),
            fs::path(TINDRAL_DIST_DIR).lexically_normal());

  const std::vector<std::pair<std::string, std::string>> magic = {
      {".png", "\x89PNG\r\n\x1a\n"}, {".icns", "icns"}, {".ico", std::string("\0\0\1\0", 4)}};
  ASSERT_EQ(c.icons.size(), 5u);
  for (const std::string& icon : c.icons) {
    const fs::path file = fs::path(TINDRAL_SOURCE_DIR) / icon;
    const auto kind =
        std::find_if(magic.begin(), magic.end(), [&](const auto& m) { return m.first == file.extension(); });
    ASSERT_NE(kind, magic.end()) << icon;
    std::ifstream in(file, std::ios::binary);
    std::string head(kind->second.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_TRUE(in && head == kind->second) << icon << " is not a " << kind->first << " file";
  }
}

// The shell makes its one window, "main", from the configuration at the
// loop's first ready event, and names the application's folders after the
// identifier.
TEST(ContextTest, TheShellMakesWindowMainAndTheAppFoldersFromIt) {
  test_support::FakeEventLoop* loop = nullptr;
  auto app = shell::Application::build(shell::ShellBuilder(), make_context(shell::AssetSet()),
                                       [&loop]() -> Result<std::unique_ptr<shell::EventLoop>> {
                                         auto made = std::make_unique<test_support::FakeEventLoop>();
                                         loop = made.get();
                                         return std::unique_ptr<shell::EventLoop>(std::move(made));
                                       },
                                       {});
  ASSERT_TRUE(app.ok()) << app.error().text;
  EXPECT_EQ((*app)->run_loop(), 0);
  ASSERT_EQ(loop->windows.size(), 1u);
  const shell::WindowParams& made = loop->windows[0];
  EXPECT_EQ(made.config->label, "main");
  EXPECT_EQ(made.url, std::string(shell::kAppOrigin) + "/index.html");

  const Result<std::string> folder = (*app)->resolve_path_variable("$APPCONFIG");
  ASSERT_TRUE(folder.ok()) << folder.error().text;
  EXPECT_EQ(*folder, "/home/u/.config/com.veltrane.tindral");
}

// What no code of the program reads back: the window's look and place,
// which the GTK window takes and the end-to-end test sees on the screen
// (size, decorations, always on top, title), and the packaging settings.
// Stated once, here.
TEST(ContextTest, TheRestOfTheConfiguration) {
  const shell::ApplicationConfig c = application_config();
  const shell::PackageInfo p = package_info();
  ASSERT_EQ(c.windows.size(), 1u);
  const shell::WindowConfig& w = c.windows[0];
  struct Text {
    const char* name;
    std::string value;
    std::string expected;
  };
  const Text texts[] = {
      // U+2014 EM DASH is three bytes in UTF-8.
      {"title", w.title, "Tindral \xE2\x80\x94 Spotlight HUD"},
      {"development server", c.dev_url, "http://127.0.0.1:1420/"},
      {"description", p.description, "Tindral - Open Source Sub-Millisecond File Search & Smart Alias"},
  };
  for (const Text& row : texts) EXPECT_EQ(row.value, row.expected) << row.name;

  // An unset length leaves the choice to the window system.
  struct Length {
    const char* name;
    std::optional<double> value;
    std::optional<double> expected;
  };
  const Length lengths[] = {
      {"width", w.width, 720},
      {"height", w.height, 520},
      {"minimum width", w.min_width, 640},
      {"minimum height", w.min_height, 80},
      {"maximum width", w.max_width, std::nullopt},
      {"maximum height", w.max_height, std::nullopt},
      {"x", w.x, std::nullopt},
      {"y", w.y, std::nullopt},
  };
  for (const Length& row : lengths) EXPECT_EQ(row.value, row.expected) << row.name;

  struct Flag {
    const char* name;
    bool value;
    bool expected;
  };
  const Flag flags[] = {
      {"centred", w.center, true},
      {"decorations", w.decorations, false},
      {"transparent", w.transparent, true},
      {"always on top", w.always_on_top, true},
      // The shell's defaults, left as they are.
      {"made at start", w.create, true},
      {"visible", w.visible, true},
      {"focused", w.focus, true},
      {"focusable", w.focusable, true},
      {"resizable", w.resizable, true},
      {"maximise button", w.maximizable, true},
      {"minimise button", w.minimizable, true},
      {"close button", w.closable, true},
      {"shadow", w.shadow, true},
      {"drops", w.drag_drop_enabled, true},
      {"full screen", w.fullscreen, false},
      {"maximised", w.maximized, false},
      {"skips the taskbar", w.skip_taskbar, false},
      {"always at the bottom", w.always_on_bottom, false},
      {"on all workspaces", w.visible_on_all_workspaces, false},
      {"content protected", w.content_protected, false},
      {"own scheme over https", w.use_https_scheme, false},
      {"zoom keys", w.zoom_hotkeys_enabled, false},
      {"incognito", w.incognito, false},
      {"web view installed silently", c.webview_install_silent, true},
      {"authors on one line", !p.authors.empty() && p.authors.find('\n') == std::string::npos, true},
  };
  for (const Flag& row : flags) EXPECT_EQ(row.value, row.expected) << row.name;

  EXPECT_EQ(c.webview_install_mode, shell::WebviewInstallMode::kDownloadBootstrapper);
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
