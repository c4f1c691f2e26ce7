#ifndef TINDRAL_SHELL_PLUGINS_UPDATER_H_
#define TINDRAL_SHELL_PLUGINS_UPDATER_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/mutex_protected.h"
#include "base/result.h"
#include "shell/plugins/update_signature.h"

namespace tindral::shell {

// A semantic version: numbers, then an optional pre-release text that orders
// below the release.
struct SemVer {
  uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release;
};
Result<SemVer> parse_semver(std::string_view text);
int compare_semver(const SemVer& a, const SemVer& b);

// What a release manifest offers for this platform.
struct UpdateOffer {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;
};

// Reads a release manifest: "version", optional "notes" and "pub_date", and
// under "platforms" an entry for `platform_key` with "url" (HTTPS) and
// "signature".
Result<UpdateOffer> parse_manifest(std::string_view text, std::string_view platform_key);

// The platform key this build looks up in a manifest ("linux-x86_64").
std::string_view update_platform_key();

// How long a transfer may take. A server that stops sending, or trickles,
// must not hold a request (and the worker that runs it) for ever.
struct TransferLimits {
  long connect_seconds = 30;
  long total_seconds = 120;  // the whole transfer, connection included
  // A transfer slower than `low_speed_bytes` per second for
  // `low_speed_seconds` in a row is given up.
  long low_speed_bytes = 1024;
  long low_speed_seconds = 30;
};

// Fetches `url` with HTTPS only, following no redirect to another scheme;
// a body over `limit` bytes, a status other than 2xx or a transfer beyond
// `limits` fails. `ca_file`, when set, replaces the system's trust store.
// Blocking; thread-safe.
Result<std::vector<uint8_t>> https_get(const std::string& url, size_t limit, const std::string& ca_file,
                                       const TransferLimits& limits = {});

// The self-updater's work, apart from the shell: it keeps the endpoints and
// key, the last offer and the one verified package. Every public member may
// run on any thread; each locks the state for its bookkeeping only, never
// across a download.
class Updater {
 public:
  struct Options {
    std::vector<std::string> endpoints;
    UpdatePublicKey key;
    SemVer current;
    std::string ca_file;      // empty: the system's trust store
    std::string install_dir;  // where a verified package is written before it runs
    TransferLimits manifest_limits;
    // A package may be large: more time in all, the same floor on speed.
    TransferLimits package_limits{.total_seconds = 3600};
    // Starts the verified installer at `path`; the default runs it with no
    // shell in between.
    std::function<Result<void>(const std::string& path)> launch;
  };

  // Reads the plugin's settings: {"endpoints": [HTTPS URL, ...], "pubkey": text}.
  static Result<Options> options_from_settings(const nlohmann::json& settings);

  explicit Updater(Options options);

  // Fetches the manifest from the first endpoint that answers. An offer
  // newer than the current version comes back; none when it is not newer.
  Result<std::optional<UpdateOffer>> check();

  // Downloads the last offer's package and verifies it before anything else
  // happens to it; keeps it as the one verified package. Returns its size.
  Result<size_t> download();

  // Writes the verified package out and starts it. Fails when no package was
  // verified.
  Result<void> install();

 private:
  struct State {
    std::optional<UpdateOffer> offer;
    std::optional<std::vector<uint8_t>> verified;
  };

  Options options_;
  MutexProtected<State> state_;
};

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_PLUGINS_UPDATER_H_
