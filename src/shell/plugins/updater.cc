/*
 * Fetches, checks and installs self-updates: it parses semantic versions and release manifests,
 * downloads over HTTPS with libcurl under size and time limits, and drives an Updater through
 * check, then download, then install. check reads the manifest from the endpoints in order and
 * records the offer only when it is newer than the current version. download fetches that offer's
 * package and keeps it only after its signature verifies. install writes the kept package to a
 * fresh file in the install folder and hands the path to the launch function. The offer and the
 * verified package are read and written only inside state_.with_locked, while every network
 * transfer and file write runs with the lock released.
 */
#include "shell/plugins/updater.h"

#include <curl/curl.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <charconv>
#include <fstream>
#include <utility>

namespace tindral::shell {
namespace {

// The manifest body may be at most 1 << 20 = 1,048,576 bytes; on_data stops the transfer before
// the stored bytes would pass this.
constexpr size_t kManifestLimit = 1 << 20;
// The package body may be at most 2^30 = 1,073,741,824 bytes.
constexpr size_t kPackageLimit = size_t{1} << 30;

// Takes the whole text as a decimal uint64. It fails on empty text, on any sign or non-digit
// (from_chars stops early, so end falls short), on overflow, and on a leading zero when there is
// more than one digit. So "0" and "17" pass, while "01", "1a" and "-1" fail.
Result<uint64_t> number(std::string_view text) {
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() ||
      (text.size() > 1 && text[0] == '0')) {
    return Error::plain("not a version number: " + std::string(text));
  }
  return v;
}

// Gathers the response for on_data. too_large records that the transfer stopped because of the
// limit, so https_get can report the size instead of curl's generic write error.
struct Body {
  std::vector<uint8_t> bytes;
  size_t limit;
  bool too_large = false;
};

// libcurl write callback; each call brings size * count bytes. Returning 0 instead of n makes curl
// abort with a write error. The check runs before the insert, so bytes never grows past limit.
// Example: limit 1,048,576, 1,048,000 already stored and a 16,384-byte chunk gives 1,064,384 >
// limit, so the transfer is aborted.
size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const size_t n = size * count;
  if (body->bytes.size() + n > body->limit) {
    body->too_large = true;
    return 0;
  }
  body->bytes.insert(body->bytes.end(), data, data + n);
  return n;
}

bool is_https(std::string_view url) { return url.starts_with("https://"); }

// Starts the file at path directly as the only argv entry, with no arguments and no shell. Without
// G_SPAWN_SEARCH_PATH the path is not looked up in PATH. The call returns once the process has
// started, without waiting for it to end.
Result<void> launch_installer(const std::string& path) {
  gchar* argv[] = {const_cast<gchar*>(path.c_str()), nullptr};
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
    // The message is copied into a std::string before the GError is freed.
    std::string text = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return Error::plain("the installer could not be started: " + text);
  }
  return {};
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  if (text.starts_with("v")) text.remove_prefix(1);
  if (size_t plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
  SemVer v;
  if (size_t dash = text.find('-'); dash != std::string_view::npos) {
    v.pre_release = std::string(text.substr(dash + 1));
    // "1.2.3-" is refused; apart from being non-empty, the pre-release text is not checked.
    if (v.pre_release.empty()) return Error::plain("invalid version");
    text = text.substr(0, dash);
  }
  uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    size_t dot = text.find('.');
    if ((i < 2) != (dot != std::string_view::npos)) return Error::plain("invalid version");
    Result<uint64_t> n = number(text.substr(0, dot));
    if (!n.ok()) return Error::plain("invalid version");
    *parts[i] = *n;
    text = i < 2 ? text.substr(dot + 1) : std::string_view();
  }
  return v;
}

// Returns -1, 0 or 1. The three numbers decide first, then a release ranks above any pre-release,
// and then the pre-release identifiers are compared one by one. Example: "alpha.2" vs "alpha.10"
// gives equal words, then 2 < 10 numerically, so -1. Identifiers with a leading zero such as "01"
// fail number() and so compare as words.
int compare_semver(const SemVer& a, const SemVer& b) {
  const uint64_t x[] = {a.major, a.minor, a.patch};
  const uint64_t y[] = {b.major, b.minor, b.patch};
  for (int i = 0; i < 3; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  if (a.pre_release == b.pre_release) return 0;
  if (a.pre_release.empty()) return 1;
  if (b.pre_release.empty()) return -1;
  // Dot-separated identifiers: numbers compare as numbers and below words.
  std::string_view p = a.pre_release, q = b.pre_release;
  while (!p.empty() && !q.empty()) {
    std::string_view pi = p.substr(0, p.find('.')), qi = q.substr(0, q.find('.'));
    // Moves past the identifier and its dot. When no dot is left, the identifier was the rest of
    // the text and the list becomes empty.
    p = pi.size() < p.size() ? p.substr(pi.size() + 1) : std::string_view();
    q = qi.size() < q.size() ? q.substr(qi.size() + 1) : std::string_view();
    Result<uint64_t> pn = number(pi), qn = number(qi);
    if (pn.ok() && qn.ok()) {
      if (*pn != *qn) return *pn < *qn ? -1 : 1;
    } else if (pn.ok() != qn.ok()) {
      // A numeric identifier ranks below a word, so "1" < "beta".
      return pn.ok() ? -1 : 1;
    } else if (int c = pi.compare(qi); c != 0) {
      return c < 0 ? -1 : 1;
    }
  }
  // When all shared identifiers are equal, the longer list is greater: "alpha" < "alpha.1".
  if (p.empty() && q.empty()) return 0;
  return p.empty() ? -1 : 1;
}

// This build only ever looks up this one platform entry.
std::string_view update_platform_key() { return "linux-x86_64"; }

Result<UpdateOffer> parse_manifest(std::string_view text, std::string_view platform_key) {
  // With exceptions off, invalid JSON yields a discarded value that is not an object, so malformed
  // text fails at the next check.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return Error::plain("the release manifest is not a JSON object");
  // A missing or null member becomes an empty string when optional and an error when required. A
  // present member that is not a string always fails.
  const auto text_member = [&](const nlohmann::json& obj, const char* key,
                               bool required) -> Result<std::string> {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) {
      if (required) return Error::plain(std::string("the release manifest has no `") + key + "`");
      return std::string();
    }
    if (!it->is_string())
      return Error::plain(std::string("the release manifest's `") + key + "` is not a text");
    return it->get<std::string>();
  };
  UpdateOffer offer;
  Result<std::string> version = text_member(doc, "version", true);
  if (!version.ok()) return version.error();
  // The version is only checked here; the original text, including any "v" or build metadata, is
  // what gets stored.
  if (!parse_semver(*version).ok())
    return Error::plain("the release manifest's version is invalid: " + *version);
  offer.version = *version;
  Result<std::string> notes = text_member(doc, "notes", false);
  Result<std::string> date = text_member(doc, "pub_date", false);
  // Both optional members are read first; if both are malformed, the error reported is the one for
  // notes.
  if (!notes.ok()) return notes.error();
  if (!date.ok()) return date.error();
  offer.notes = *notes;
  offer.pub_date = *date;
  auto platforms = doc.find("platforms");
  if (platforms == doc.end() || !platforms->is_object())
    return Error::plain("the release manifest has no `platforms`");
  auto entry = platforms->find(std::string(platform_key));
  if (entry == platforms->end() || !entry->is_object()) {
    return Error::plain("the release manifest offers nothing for " + std::string(platform_key));
  }
  Result<std::string> url = text_member(*entry, "url", true);
  Result<std::string> signature = text_member(*entry, "signature", true);
  if (!url.ok()) return url.error();
  if (!signature.ok()) return signature.error();
  // Only the starting URL is checked here; https_get checks again and also keeps redirects on
  // HTTPS.
  if (!is_https(*url)) return Error::plain("the release manifest's package URL is not HTTPS: " + *url);
  offer.url = *url;
  offer.signature = *signature;
  return offer;
}

Result<std::vector<uint8_t>> https_get(const std::string& url, size_t limit, const std::string& ca_file,
                                       const TransferLimits& limits) {
  if (!is_https(url)) return Error::plain("refusing a URL that is not HTTPS: " + url);
  // A function-local static, so curl_global_init runs once, on the first call, with the language
  // guaranteeing thread-safe initialisation. A failure is remembered, and every later call fails
  // too.
  static const bool global = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!global) return Error::plain("the HTTP library could not be initialised");
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return Error::plain("the HTTP library could not be initialised");
  Body body{{}, limit};
  // The buffer starts zeroed, so message[0] == 0 means curl wrote no detail and curl_easy_strerror
  // is used instead.
  char message[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Both the first request and every redirect target are limited to HTTPS.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // The peer certificate is checked, and VERIFYHOST 2 requires the certificate to match the host
  // name.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connect_seconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.total_seconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.low_speed_seconds);
  // Timeouts then work without signals, which libcurl requires when several threads make requests.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "tindral-updater");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_data);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  // When ca_file is empty, curl's default CA store is used.
  if (!ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str());
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  // The status is read before cleanup frees the handle; it stays 0 when no response arrived.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  // Checked before code because the limit abort shows up as a curl write error; this gives the
  // clearer message.
  if (body.too_large) return Error::plain("the download from " + url + " is larger than allowed");
  if (code != CURLE_OK) {
    return Error::plain("the request to " + url +
                        " failed: " + (message[0] != 0 ? message : curl_easy_strerror(code)));
  }
  // Any final status outside 200–299 fails, for example 404 or a 304 with no body.
  if (status < 200 || status > 299) {
    return Error::plain("the request to " + url + " failed with HTTP status " + std::to_string(status));
  }
  return std::move(body.bytes);
}

// Rejects an empty endpoint list, and one non-string or non-HTTPS entry rejects the whole list.
// Only endpoints and key are filled in. current, ca_file, install_dir, the limits and launch keep
// their defaults until the caller sets them.
Result<Updater::Options> Updater::options_from_settings(const nlohmann::json& settings) {
  if (!settings.is_object()) return Error::plain("the updater has no settings");
  Options options;
  auto endpoints = settings.find("endpoints");
  if (endpoints == settings.end() || !endpoints->is_array() || endpoints->empty()) {
    return Error::plain("the updater's `endpoints` must be a list of URLs");
  }
  for (const auto& e : *endpoints) {
    if (!e.is_string() || !is_https(e.get<std::string>())) {
      return Error::plain("the updater's endpoints must be HTTPS URLs");
    }
    options.endpoints.push_back(e.get<std::string>());
  }
  auto pubkey = settings.find("pubkey");
  if (pubkey == settings.end() || !pubkey->is_string()) return Error::plain("the updater has no `pubkey`");
  Result<UpdatePublicKey> key = parse_update_public_key(pubkey->get<std::string>());
  if (!key.ok()) return key.error();
  options.key = *key;
  return options;
}

Updater::Updater(Options options) : options_(std::move(options)) {
  // A launch function supplied in options is kept; only an empty one gets the g_spawn default.
  if (!options_.launch) options_.launch = &launch_installer;
}

// Endpoints are tried in order. A transfer failure moves on to the next endpoint and is remembered
// in last. A manifest that arrives but is invalid returns its error at once, and no later endpoint
// is tried. With no endpoints the result is the "no endpoint" error; if all fail, it is the last
// endpoint's error.
Result<std::optional<UpdateOffer>> Updater::check() {
  Error last = Error::plain("the updater has no endpoint");
  for (const std::string& endpoint : options_.endpoints) {
    Result<std::vector<uint8_t>> body =
        https_get(endpoint, kManifestLimit, options_.ca_file, options_.manifest_limits);
    if (!body.ok()) {
      last = body.error();
      continue;
    }
    Result<UpdateOffer> offer = parse_manifest(
        std::string_view(reinterpret_cast<const char*>(body->data()), body->size()), update_platform_key());
    if (!offer.ok()) return offer.error();
    Result<SemVer> version = parse_semver(offer->version);
    if (!version.ok()) return version.error();
    return state_.with_locked([&](State& state) -> Result<std::optional<UpdateOffer>> {
      // An equal or older version clears any earlier offer, so a following download fails instead
      // of fetching a stale package. Example: current 1.4.0 and manifest 1.4.0-rc.1 give -1, so
      // there is no offer.
      if (compare_semver(*version, options_.current) <= 0) {
        state.offer.reset();
        return std::optional<UpdateOffer>();
      }
      // A newer offer replaces the old one and drops the verified package, so install cannot start
      // a package that belonged to an earlier offer.
      state.offer = *offer;
      state.verified.reset();
      return std::optional<UpdateOffer>(*offer);
    });
  }
  return last;
}

Result<size_t> Updater::download() {
  // The offer is copied under the lock; the download then runs unlocked, so other calls are not
  // blocked during the transfer.
  const std::optional<UpdateOffer> offer = state_.with_locked([](State& state) { return state.offer; });
  if (!offer) return Error::plain("no update to download: check for one first");
  Result<std::vector<uint8_t>> package =
      https_get(offer->url, kPackageLimit, options_.ca_file, options_.package_limits);
  if (!package.ok()) return package.error();
  Result<void> verified = verify_update_signature(options_.key, offer->signature, *package);
  // A failed transfer or signature returns before state is touched, so any earlier verified
  // package stays as it was.
  if (!verified.ok()) return verified.error();
  // The size is read before the bytes are moved into state.
  const size_t size = package->size();
  state_.with_locked([&](State& state) { state.verified = std::move(package).value(); });
  return size;
}

Result<void> Updater::install() {
  // The whole package is copied under the lock, so the file write below runs without holding it.
  const std::optional<std::vector<uint8_t>> verified =
      state_.with_locked([](State& state) { return state.verified; });
  if (!verified) return Error::plain("no verified update to install: download one first");
  const std::vector<uint8_t>& package = *verified;
  // Empty when the plugin could not resolve its cache folder.
  if (options_.install_dir.empty()) return Error::plain("the updater has no folder for the installer");
  // Creates the folder and any missing parents, readable by the owner only.
  g_mkdir_with_parents(options_.install_dir.c_str(), 0700);
  // g_mkstemp replaces XXXXXX with unique characters and creates the file exclusively, so each
  // install gets its own new path.
  gchar* templ = g_build_filename(options_.install_dir.c_str(), "tindral-update-XXXXXX", nullptr);
  const int fd = g_mkstemp(templ);
  std::string path = templ;
  g_free(templ);
  if (fd < 0) return Error::plain("the installer could not be written to " + options_.install_dir);
  // The descriptor is only needed to create the file; the bytes are written through a stream
  // reopened by path.
  g_close(fd, nullptr);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
    // On a failed write the partial file is removed; after success the file stays, for the
    // installer to run.
    if (!out.flush()) {
      g_remove(path.c_str());
      return Error::plain("the installer could not be written to " + path);
    }
  }
  // Made executable for the owner alone before it is launched.
  g_chmod(path.c_str(), 0700);
  return options_.launch(path);
}

}  // namespace tindral::shell
