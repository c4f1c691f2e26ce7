// The self-updater against a local HTTPS server: a test CA, a server
// certificate for 127.0.0.1 and signing keys are made for the run.
#include "shell/plugins/updater.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/plugins/update_signature.h"

namespace tindral::shell {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that does not exist gives an empty string, and
// TearDownTestSuite relies on that when no server PID was written.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the next line reads it or the server sends it. Any earlier content is replaced.
void spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Succeeds only when the shell exits with status 0. A command ending in `&` returns at once,
// because the shell only starts it in the background.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Standard padded base64: each 3 bytes become 4 characters, taking 6 bits at a time from the top
// of a 24-bit value. For "Ma" the bits 010011 010110 000100 give "TWE", and one '=' fills the last
// place, so the result is "TWE=".
std::string base64(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Only whole triples are handled here; the condition stops before a tail of 1 or 2 bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
  }
  // One leftover byte gives two characters and "==". Two leftover bytes give three characters and
  // "=".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A signing key in the signing tool's formats, made for the run.
struct TestKey {
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  // Random, so the two suite keys almost surely carry different ids. The updater can then report
  // "not with the configured key" for the other key, while a copied id still reaches the signature
  // check.
  std::string key_id;  // 8 bytes

  // libsodium must already be initialised. Both SetUpTestSuite and the standalone signature test
  // call sodium_init before constructing a key.
  TestKey() {
    crypto_sign_keypair(public_key, secret_key);
    key_id.resize(8);
    randombytes_buf(key_id.data(), key_id.size());
  }

  // The public-key file: a comment line and the base64 key record.
  std::string public_file() const {
    // The record is the tag "Ed", the 8-byte id and the 32-byte public key, 42 bytes in all, which
    // base64 turns into 56 characters.
    return "untrusted comment: minisign public key\n" +
           base64("Ed" + key_id + std::string(reinterpret_cast<const char*>(public_key), sizeof public_key)) +
           "\n";
  }

  // The signature file for `data`: prehashed with BLAKE2b-512 ("ED") unless
  // `legacy`, plus the signature over the trusted comment.
  std::string sign(const std::string& data, bool legacy = false) const {
    // Unkeyed BLAKE2b with the largest output, 64 bytes. It is computed on both paths but only
    // signed on the prehashed one.
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size(), nullptr, 0);
    unsigned char sig[crypto_sign_BYTES];
    if (legacy) {
      crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                           secret_key);
    } else {
      // In the prehashed form the signature covers the 64-byte digest instead of the data.
      crypto_sign_detached(sig, nullptr, digest, sizeof digest, secret_key);
    }
    // The second ("global") signature covers the first signature's 64 bytes followed by this
    // comment text. Editing the comment therefore leaves the first signature valid and breaks only
    // the second.
    const std::string trusted = "timestamp:1765756800\tfile:package";
    std::string global_message(reinterpret_cast<const char*>(sig), sizeof sig);
    global_message += trusted;
    unsigned char global[crypto_sign_BYTES];
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_message.data()),
                         global_message.size(), secret_key);
    // The output has four lines: the untrusted comment, the base64 of tag, id and signature
    // (2+8+64 = 74 bytes), the trusted comment, and the base64 of the global signature. The tag is
    // "ED" for a prehashed signature and "Ed" for one over the data itself.
    return "untrusted comment: signature from the test key\n" +
           base64((legacy ? "Ed" : "ED") + key_id +
                  std::string(reinterpret_cast<const char*>(sig), sizeof sig)) +
           "\ntrusted comment: " + trusted + "\n" +
           base64(std::string(reinterpret_cast<const char*>(global), sizeof global)) + "\n";
  }
};

// Besides plain files, two routes that take their time over a file:
// /slow/NAME sends its first 24 bytes one every 0.25 s (4 bytes a second),
// /padded/NAME sends 12,000 spaces, 200 every 0.1 s, ahead of it. Either
// takes some 6 s, then the file arrives whole.
const char kServer[] = R"PY(
import http.server, ssl, sys, os, time
root, cert, key, port_file = sys.argv[1:5]
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=root, **k)
    def do_GET(self):
        if self.path.startswith("/status/500"):
            self.send_error(500, "broken on purpose")
            return
        for route in ("/slow/", "/padded/"):
            if self.path.startswith(route):
                with open(os.path.join(root, self.path[len(route):]), "rb") as f:
                    data = f.read()
                pad = b" " * 12000 if route == "/padded/" else b""
                self.send_response(200)
                self.send_header("Content-Length", str(len(pad) + len(data)))
                self.end_headers()
                try:
                    if pad:
                        for i in range(0, len(pad), 200):
                            self.wfile.write(pad[i:i + 200]); self.wfile.flush(); time.sleep(0.1)
                    else:
                        for b in data[:24]:
                            self.wfile.write(bytes([b])); self.wfile.flush(); time.sleep(0.25)
                        data = data[24:]
                    self.wfile.write(data)
                except OSError:
                    pass
                return
        super().do_GET()
    def log_message(self, *a):
        pass
httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
with open(port_file + ".tmp", "w") as f:
    f.write(str(httpd.server_address[1]))
os.rename(port_file + ".tmp", port_file)
httpd.serve_forever()
)PY";

// How a test package is signed.
struct Signing {
  const TestKey* key = nullptr;      // the suite's good key when null
  bool tamper = false;               // change the package after signing
  bool legacy = false;               // sign the data itself, not its hash
  const TestKey* claimed = nullptr;  // the key id the signature names, when not the signer's
};

// One server and one set of keys for the whole suite.
class UpdaterTest : public ::testing::Test {
 protected:
  // Each setup step depends on the one before. Any failure leaves ready_ false, so SetUp skips
  // every test instead of failing it. The random number keeps parallel test processes in separate
  // folders, and remove_all clears a leftover folder that happens to share the name.
  static void SetUpTestSuite() {
    // ctest runs each test of the suite as a process of its own, side by side:
    // each needs a folder and a server of its own.
    dir_ = fs::temp_directory_path() / ("tindral-updater-" + std::to_string(std::random_device{}()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "www");
    const std::string d = dir_.string();
    const std::string quiet = " >/dev/null 2>&1 </dev/null";
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // Returning here leaves good_ and other_ null and ready_ false, so no test reaches code that
    // needs the keys.
    if (sodium_init() < 0) return;
    good_ = new TestKey();
    other_ = new TestKey();
    ready_ = run("command -v openssl >/dev/null && command -v python3 >/dev/null") &&
             run("cd " + d + " && openssl req -x509" + ec +
                 " -keyout ca.key -out ca.pem -days 2 -subj /CN=TindralTestCA" + quiet) &&
             run("cd " + d + " && openssl req" + ec + " -keyout srv.key -out srv.csr -subj /CN=127.0.0.1" +
                 quiet) &&
             run("cd " + d +
                 " && printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > ext && "
                 "openssl x509 -req -in srv.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out srv.pem -days "
                 "2 -extfile ext" +
                 quiet);
    if (!ready_) return;
    spit(dir_ / "server.py", kServer);
    // The trailing `&` puts python in the background so run() returns. `$!` is python's PID, saved
    // for TearDownTestSuite. The script binds port 0, so the system picks a free port.
    run("python3 " + d + "/server.py " + d + "/www " + d + "/srv.pem " + d + "/srv.key " + d +
        "/port >/dev/null 2>&1 </dev/null & echo $! > " + d + "/server.pid");
    // The server writes its port once it listens; wait for that, within bounds.
    for (int i = 0; i < 200 && !fs::exists(dir_ / "port"); ++i) run("sleep 0.05");
    ready_ = fs::exists(dir_ / "port");
    if (ready_) base_ = "https://127.0.0.1:" + slurp(dir_ / "port");
  }

  static void TearDownTestSuite() {
    // `echo $!` adds a newline, which is cut before the PID goes to kill. A missing PID file reads
    // as empty, and then nothing is killed.
    const std::string pid = slurp(dir_ / "server.pid");
    if (!pid.empty()) run("kill " + pid.substr(0, pid.find('\n')) + " >/dev/null 2>&1");
    std::error_code ec;
    // This overload reports failure through `ec` instead of throwing during teardown.
    fs::remove_all(dir_, ec);
  }

  void SetUp() override {
    if (!ready_) GTEST_SKIP() << "openssl or python3 is missing, or the local HTTPS server did not start";
  }

  // Publishes `package` signed with `key` ("good" or "other") under a
  // manifest at /<name>.json offering `version`.

  // Publishes `package` under a manifest at /<name>.json offering `version`.
  static std::string publish(const std::string& name, const std::string& version, const std::string& package,
                             Signing signing = {}) {
    // The package is written first and signed from the same bytes. Tampering happens only
    // afterwards, so the signature describes the original package.
    spit(dir_ / "www" / (name + ".bin"), package);
    // A copy, so setting key_id below never changes the suite's shared keys.
    TestKey signer = *(signing.key != nullptr ? signing.key : good_);
    // This makes a forgery: the secret key comes from one key and the id names another.
    if (signing.claimed != nullptr) signer.key_id = signing.claimed->key_id;
    spit(dir_ / "www" / (name + ".bin.minisig"), signer.sign(package, signing.legacy));
    // Appending "!" after signing makes the served package differ from what was signed.
    if (signing.tamper) spit(dir_ / "www" / (name + ".bin"), package + "!");
    // The manifest's "signature" field is the base64 of the whole signature file, placed under
    // this platform's key with the package URL.
    nlohmann::json manifest = {{"version", version},
                               {"notes", "notes of " + version},
                               {"pub_date", "2026-12-15T00:00:00Z"},
                               {"platforms",
                                {{std::string(update_platform_key()),
                                  {{"url", base_ + "/" + name + ".bin"},
                                   {"signature", base64(slurp(dir_ / "www" / (name + ".bin.minisig")))}}}}}};
    spit(dir_ / "www" / (name + ".json"), manifest.dump());
    return base_ + "/" + name + ".json";
  }

  // Settings name only the endpoint and the base64 public file of the configured key. The test
  // then sets the current version to 1.0.0, trusts the test CA and swaps the launcher for one that
  // records the installed file's bytes. After a failed settings check it returns null, and callers
  // assert on that.
  static std::unique_ptr<Updater> make(const std::string& endpoint, std::vector<std::string>* launched,
                                       const std::optional<TransferLimits>& limits = std::nullopt) {
    Result<Updater::Options> options =
        Updater::options_from_settings({{"endpoints", {endpoint}}, {"pubkey", base64(good_->public_file())}});
    EXPECT_TRUE(options.ok()) << (options.ok() ? "" : options.error().text);
    if (!options.ok()) return nullptr;
    options->current = SemVer{1, 0, 0, ""};
    options->ca_file = (dir_ / "ca.pem").string();
    options->install_dir = (dir_ / "install").string();
    // The same limits apply to fetching the manifest and to fetching the package.
    if (limits) options->manifest_limits = options->package_limits = *limits;
    // The lambda keeps the raw pointer, so the vector must outlive the updater. In each test both
    // are locals of the same scope.
    options->launch = [launched](const std::string& path) -> Result<void> {
      launched->push_back(slurp(path));
      return {};
    };
    return std::make_unique<Updater>(std::move(options).value());
  }

  // Each test runs as its own process, so every process has its own copy of these statics and its
  // own server.
  static inline fs::path dir_;
  static inline TestKey* good_ = nullptr;   // the configured key
  static inline TestKey* other_ = nullptr;  // a key the updater does not trust
  static inline bool ready_ = false;
  static inline std::string base_;
};

// install() must come after check() and download(). Called first, it fails with "no verified
// update". download() returns the package size, here 19 bytes.
TEST_F(UpdaterTest, NewerReleaseIsFoundDownloadedVerifiedAndInstalled) {
  std::vector<std::string> launched;
  auto updater = make(publish("newer", "1.0.1", "#!/bin/sh\necho new\n"), &launched);
  ASSERT_TRUE(updater);
  Result<void> early = updater->install();
  ASSERT_FALSE(early.ok());
  EXPECT_NE(early.error().text.find("no verified update"), std::string::npos);

  Result<std::optional<UpdateOffer>> offer = updater->check();
  ASSERT_TRUE(offer.ok()) << offer.error().text;
  ASSERT_TRUE(offer->has_value());
  EXPECT_EQ((*offer)->version, "1.0.1");
  EXPECT_EQ((*offer)->notes, "notes of 1.0.1");
  Result<size_t> size = updater->download();
  ASSERT_TRUE(size.ok()) << size.error().text;
  EXPECT_EQ(*size, std::string("#!/bin/sh\necho new\n").size());
  Result<void> installed = updater->install();
  ASSERT_TRUE(installed.ok()) << installed.error().text;
  EXPECT_EQ(launched, std::vector<std::string>{"#!/bin/sh\necho new\n"});
}

TEST_F(UpdaterTest, SameOrOlderReleaseIsNoUpdate) {
  // The current version is 1.0.0, as make sets it. An equal release, an older one and a
  // pre-release of 1.0.0, which ranks lower, all give no offer, and download() without an offer
  // fails.
  for (const char* version : {"1.0.0", "0.9.9", "1.0.0-rc.1"}) {
    std::vector<std::string> launched;
    auto updater = make(publish(std::string("same-") + version, version, "pkg"), &launched);
    ASSERT_TRUE(updater);
    Result<std::optional<UpdateOffer>> offer = updater->check();
    ASSERT_TRUE(offer.ok()) << offer.error().text;
    EXPECT_FALSE(offer->has_value()) << version;
    EXPECT_FALSE(updater->download().ok()) << version;
  }
}

TEST_F(UpdaterTest, BadPackagesAreRefusedAndNothingIsInstalled) {
  struct Row {
    const char* name;
    std::string endpoint;
    const char* error_part;
  };
  // The check succeeds for every row, so any failure comes from verification at download. The
  // "forged" row names the configured id, so it passes the key-id test and fails at the signature,
  // unlike the "other key" row.
  const std::vector<Row> rows = {
      {"tampered package", publish("tampered", "2.0.0", "payload", {.tamper = true}), "does not match"},
      {"signed with another key", publish("otherkey", "2.0.0", "payload", {.key = other_}),
       "not with the configured key"},
      {"another key claiming the configured key's id",
       publish("forged", "2.0.0", "payload", {.key = other_, .claimed = good_}), "does not match"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> launched;
    auto updater = make(row.endpoint, &launched);
    ASSERT_TRUE(updater) << row.name;
    Result<std::optional<UpdateOffer>> offer = updater->check();
    ASSERT_TRUE(offer.ok() && offer->has_value()) << row.name;
    Result<size_t> size = updater->download();
    ASSERT_FALSE(size.ok()) << row.name;
    EXPECT_NE(size.error().text.find(row.error_part), std::string::npos)
        << row.name << ": " << size.error().text;
    // A failed download leaves nothing to install, so the launcher is never called.
    EXPECT_FALSE(updater->install().ok()) << row.name;
    EXPECT_TRUE(launched.empty()) << row.name;
  }
}

// Data signed directly, with tag "Ed", verifies just like the prehashed form.
TEST_F(UpdaterTest, SignaturesOverTheDataItselfAreAcceptedToo) {
  std::vector<std::string> launched;
  auto updater = make(publish("legacy", "1.2.0", "old style", {.legacy = true}), &launched);
  ASSERT_TRUE(updater);
  ASSERT_TRUE(updater->check().ok());
  Result<size_t> size = updater->download();
  ASSERT_TRUE(size.ok()) << size.error().text;
  ASSERT_TRUE(updater->install().ok());
  EXPECT_EQ(launched, std::vector<std::string>{"old style"});
}

TEST(UpdateSignature, AForgedTrustedCommentIsRefused) {
  ASSERT_GE(sodium_init(), 0);
  TestKey key;
  std::string file = key.sign("data");
  const size_t at = file.find("file:package");
  ASSERT_NE(at, std::string::npos);
  // "file:evil!!!" has the same 12 characters as "file:package". Only the trusted comment changes,
  // while the first signature stays valid.
  file.replace(at, 12, "file:evil!!!");
  Result<UpdatePublicKey> pub = parse_update_public_key(base64(key.public_file()));
  ASSERT_TRUE(pub.ok()) << pub.error().text;
  const std::string data = "data";
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  // The untouched file verifies, so the later refusal is caused by the edit alone.
  EXPECT_TRUE(verify_update_signature(*pub, key.sign("data"), bytes).ok());
  Result<void> forged = verify_update_signature(*pub, file, bytes);
  ASSERT_FALSE(forged.ok());
  EXPECT_NE(forged.error().text.find("trusted comment"), std::string::npos) << forged.error().text;
  // Base64 text that is not a signature file is refused.
  EXPECT_FALSE(verify_update_signature(*pub, "bm90IGEgc2lnbmF0dXJl", bytes).ok());
}

TEST_F(UpdaterTest, ServerAndManifestFailuresAreReported) {
  // These files are served by the plain file handler. nothing.json is never written, which gives
  // the 404.
  spit(dir_ / "www" / "garbage.json", "{\"version\": ");
  spit(dir_ / "www" / "noplatform.json", R"({"version":"9.0.0","platforms":{}})");
  spit(dir_ / "www" / "plainhttp.json", R"({"version":"9.0.0","platforms":{")" +
                                            std::string(update_platform_key()) +
                                            R"(":{"url":"http://127.0.0.1/x","signature":"AA=="}}})");
  struct Row {
    const char* name;
    std::string endpoint;
    const char* error_part;
  };
  const std::vector<Row> rows = {
      {"server error", base_ + "/status/500", "HTTP status 500"},
      {"missing manifest", base_ + "/nothing.json", "HTTP status 404"},
      {"malformed manifest", base_ + "/garbage.json", "not a JSON object"},
      {"nothing for this platform", base_ + "/noplatform.json", "offers nothing"},
      {"package not over HTTPS", base_ + "/plainhttp.json", "not HTTPS"},
      {"untrusted certificate name", "https://localhost:" + slurp(dir_ / "port") + "/newer.json", "failed"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> launched;
    auto updater = make(row.endpoint, &launched);
    ASSERT_TRUE(updater) << row.name;
    Result<std::optional<UpdateOffer>> offer = updater->check();
    ASSERT_FALSE(offer.ok()) << row.name;
    EXPECT_NE(offer.error().text.find(row.error_part), std::string::npos)
        << row.name << ": " << offer.error().text;
  }
}

TEST_F(UpdaterTest, ATransferThatTricklesOrDragsOnIsGivenUp) {
  // The two routes deliver a good offer in the end, some 6 s late: only the
  // limits make these fail. The limits are small to keep the test short; the
  // shipped ones are larger, not different in kind.
  const TransferLimits limits{
      .connect_seconds = 5, .total_seconds = 3, .low_speed_bytes = 100, .low_speed_seconds = 1};
  // The package is 40 bytes, so the slow route trickles its first 24 bytes and then sends the
  // rest.
  publish("late", "3.0.0", "a package of more than twenty-four bytes");
  // The same offer, its package behind the slow route.
  nlohmann::json manifest = nlohmann::json::parse(slurp(dir_ / "www" / "late.json"));
  manifest["platforms"][std::string(update_platform_key())]["url"] = base_ + "/slow/late.bin";
  spit(dir_ / "www" / "late-package.json", manifest.dump());
  struct Row {
    const char* name;
    std::string endpoint;
    bool fails_at_check;  // otherwise the check succeeds and the download fails
  };
  const std::vector<Row> rows = {
      {"a manifest below the low-speed floor", base_ + "/slow/late.json", true},
      {"a manifest fast enough that never ends in time", base_ + "/padded/late.json", true},
      {"a package below the low-speed floor", base_ + "/late-package.json", false},
  };
  for (const Row& row : rows) {
    std::vector<std::string> launched;
    auto updater = make(row.endpoint, &launched, limits);
    ASSERT_TRUE(updater) << row.name;
    Result<std::optional<UpdateOffer>> offer = updater->check();
    if (row.fails_at_check) {
      ASSERT_FALSE(offer.ok()) << row.name;
      EXPECT_NE(offer.error().text.find("failed"), std::string::npos)
          << row.name << ": " << offer.error().text;
    } else {
      ASSERT_TRUE(offer.ok() && offer->has_value()) << row.name;
      Result<size_t> size = updater->download();
      ASSERT_FALSE(size.ok()) << row.name;
      EXPECT_NE(size.error().text.find("failed"), std::string::npos) << row.name << ": " << size.error().text;
    }
    // In every row nothing was downloaded, so install fails and nothing is launched.
    EXPECT_FALSE(updater->install().ok()) << row.name;
    EXPECT_TRUE(launched.empty()) << row.name;
  }
  // Within the limits, the same routes deliver.
  std::vector<std::string> launched;
  // No limits are passed, so the options keep those set by options_from_settings. Under those, the
  // same slow package route completes.
  auto patient = make(base_ + "/late-package.json", &launched);
  ASSERT_TRUE(patient);
  ASSERT_TRUE(patient->check().ok());
  Result<size_t> size = patient->download();
  EXPECT_TRUE(size.ok()) << size.error().text;
}

TEST(UpdaterSettings, EndpointsMustBeHttpsAndTheKeyAKeyFile) {
  // TINDRAL_PUBLIC_KEY_FILE is a path macro. The file is base64-encoded the same way make encodes
  // the test key.
  const std::string pubkey = base64(slurp(fs::path(TINDRAL_PUBLIC_KEY_FILE)));
  EXPECT_TRUE(Updater::options_from_settings(
                  {{"endpoints", {"https://example.test/latest.json"}}, {"pubkey", pubkey}})
                  .ok());
  // Settings are rejected for a plain-HTTP endpoint, an empty endpoint list, a pubkey that is not
  // a key file, and null settings.
  EXPECT_FALSE(
      Updater::options_from_settings({{"endpoints", {"http://example.test/latest.json"}}, {"pubkey", pubkey}})
          .ok());
  EXPECT_FALSE(
      Updater::options_from_settings({{"endpoints", nlohmann::json::array()}, {"pubkey", pubkey}}).ok());
  EXPECT_FALSE(
      Updater::options_from_settings({{"endpoints", {"https://x.test/"}}, {"pubkey", "bm90IGEga2V5"}}).ok());
  EXPECT_FALSE(Updater::options_from_settings(nullptr).ok());
}

TEST(SemVerOrder, ReleasesOutrankPreReleases) {
  struct Row {
    const char* a;
    const char* b;
    int order;
  };
  // compare_semver gives -1, 0 or 1. Numbers compare as numbers (1.10 > 1.9, rc.2 < rc.10), and a
  // release outranks its pre-releases. A leading "v" is accepted and "+build" is ignored.
  const Row rows[] = {
      {"1.0.0", "1.0.0", 0},
      {"1.0.1", "1.0.0", 1},
      {"1.10.0", "1.9.0", 1},
      {"1.0.0-rc.1", "1.0.0", -1},
      {"1.0.0-alpha", "1.0.0-beta", -1},
      {"1.0.0-rc.2", "1.0.0-rc.10", -1},
      {"v2.0.0", "1.99.99", 1},
      {"1.0.0+build.5", "1.0.0", 0},
  };
  for (const Row& row : rows) {
    Result<SemVer> a = parse_semver(row.a), b = parse_semver(row.b);
    ASSERT_TRUE(a.ok() && b.ok()) << row.a << " " << row.b;
    EXPECT_EQ(compare_semver(*a, *b), row.order) << row.a << " vs " << row.b;
  }
  // The parser refuses too few or too many parts, a leading zero, a non-number and an empty
  // pre-release.
  for (const char* bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.x.0", "1.0.0-"}) {
    EXPECT_FALSE(parse_semver(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace tindral::shell
