#include "tindral/path_order.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tindral/path_prefix.h"

namespace tindral {
namespace {

// Kinds of component, in the order in which different kinds rank.
enum class Kind : uint8_t { kPrefix, kRoot, kCurrent, kParent, kName };

struct Component {
  Kind kind = Kind::kName;
  std::string_view text;
};

// Byte order, which for UTF-8 and WTF-8 is code-point order (an encoded
// surrogate ranking by its own value); a proper beginning sorts first.
std::strong_ordering compare_bytes(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0   ? std::strong_ordering::less
         : c > 0 ? std::strong_ordering::greater
                 : std::strong_ordering::equal;
}

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

// Prefix forms in the order in which they rank.
int form_rank(PrefixKind kind) {
  switch (kind) {
    case PrefixKind::kVerbatimName:
      return 0;
    case PrefixKind::kVerbatimUnc:
      return 1;
    case PrefixKind::kVerbatimDrive:
      return 2;
    case PrefixKind::kDevice:
      return 3;
    case PrefixKind::kUnc:
      return 4;
    case PrefixKind::kDrive:
      return 5;
    case PrefixKind::kNone:
      break;
  }
  return 6;
}

std::strong_ordering compare_prefixes(const PathPrefix& a, const PathPrefix& b) {
  if (const auto c = form_rank(a.kind) <=> form_rank(b.kind); c != 0) return c;
  switch (a.kind) {
    case PrefixKind::kVerbatimDrive:
    case PrefixKind::kDrive:
      return upper_ascii(a.first[0]) <=> upper_ascii(b.first[0]);
    case PrefixKind::kVerbatimUnc:
    case PrefixKind::kUnc:
      if (const auto c = compare_bytes(a.first, b.first); c != 0) return c;
      return compare_bytes(a.second, b.second);
    case PrefixKind::kVerbatimName:
    case PrefixKind::kDevice:
    case PrefixKind::kNone:
      break;
  }
  return compare_bytes(a.first, b.first);
}

// The components of one path, front to back.
class Components {
 public:
  Components(std::string_view path, platform::PathStyle style)
      : path_(path), style_(style), prefix_(parse_path_prefix(path, style)), verbatim_(prefix_.verbatim()) {
    at_ = prefix_.length;
    has_prefix_ = prefix_.kind != PrefixKind::kNone;
    const bool physical_root = at_ < path_.size() && is_separator(path_[at_]);
    const bool implicit_root = prefix_.kind == PrefixKind::kUnc || prefix_.kind == PrefixKind::kDevice;
    has_root_ = physical_root || implicit_root;
    if (physical_root) ++at_;
    body_start_ = at_;
  }

  const PathPrefix& prefix() const { return prefix_; }
  bool has_prefix() const { return has_prefix_; }
  size_t body_start() const { return body_start_; }
  bool is_separator(char c) const { return is_path_separator(c, style_, verbatim_); }

  // Continues after the separator at `separator`, which lies in the body: the
  // components before it are known to be passed over already.
  void resume_after(size_t separator) {
    emitted_prefix_ = true;
    emitted_root_ = true;
    at_ = separator + 1;
  }

  bool next(Component& out) {
    if (!emitted_prefix_) {
      emitted_prefix_ = true;
      if (has_prefix_) {
        out = {Kind::kPrefix, path_.substr(0, prefix_.length)};
        return true;
      }
    }
    if (!emitted_root_) {
      emitted_root_ = true;
      if (has_root_) {
        out = {Kind::kRoot, {}};
        return true;
      }
    }
    while (at_ < path_.size()) {
      const size_t start = at_;
      while (at_ < path_.size() && !is_separator(path_[at_])) ++at_;
      const std::string_view name = path_.substr(start, at_ - start);
      if (at_ < path_.size()) ++at_;
      if (name.empty()) continue;
      if (name == ".") {
        // "." counts only at the very start of a path that has neither prefix
        // nor root, and anywhere after a verbatim prefix.
        if (verbatim_ || (start == 0 && !has_prefix_ && !has_root_)) {
          out = {Kind::kCurrent, name};
          return true;
        }
        continue;
      }
      out = {name == ".." ? Kind::kParent : Kind::kName, name};
      return true;
    }
    return false;
  }

 private:
  std::string_view path_;
  platform::PathStyle style_;
  PathPrefix prefix_;
  bool verbatim_;
  bool has_prefix_ = false;
  bool has_root_ = false;
  bool emitted_prefix_ = false;
  bool emitted_root_ = false;
  size_t at_ = 0;
  size_t body_start_ = 0;
};

std::strong_ordering compare_components(const Component& a, const Component& b, const Components& pa,
                                        const Components& pb) {
  if (const auto c = a.kind <=> b.kind; c != 0) return c;
  switch (a.kind) {
    case Kind::kPrefix:
      return compare_prefixes(pa.prefix(), pb.prefix());
    case Kind::kName:
      return compare_bytes(a.text, b.text);
    case Kind::kRoot:
    case Kind::kCurrent:
    case Kind::kParent:
      break;
  }
  return std::strong_ordering::equal;
}

// The first offset, from `start`, at which `a` and `b` differ, or the shorter
// one's size. Paths under one folder share long beginnings, so those are
// compared a word at a time.
size_t first_difference(std::string_view a, std::string_view b, size_t start) {
  const size_t common = std::min(a.size(), b.size());
  size_t at = start;
  for (; at + 8 <= common; at += 8) {
    uint64_t word_a;
    uint64_t word_b;
    std::memcpy(&word_a, a.data() + at, sizeof word_a);
    std::memcpy(&word_b, b.data() + at, sizeof word_b);
    if (word_a != word_b) break;
  }
  while (at < common && a[at] == b[at]) ++at;
  return at;
}

}  // namespace

std::strong_ordering compare_paths(std::string_view a, std::string_view b, platform::PathStyle style) {
  Components ca(a, style);
  Components cb(b, style);

  // Sorting a folder tree compares paths that share long beginnings. When both
  // paths begin with the same prefix bytes and the same body bytes up to some
  // separator, every component before that separator is the same in both, so
  // the comparison can start after it.
  if (ca.prefix().length == cb.prefix().length && ca.body_start() == cb.body_start() &&
      a.substr(0, ca.body_start()) == b.substr(0, cb.body_start())) {
    const size_t limit = a.size() < b.size() ? a.size() : b.size();
    size_t common = ca.body_start();
    while (common < limit && a[common] == b[common]) ++common;
    size_t separator = common;
    while (separator > ca.body_start() && !ca.is_separator(a[separator - 1])) --separator;
    if (separator > ca.body_start()) {
      ca.resume_after(separator - 1);
      cb.resume_after(separator - 1);
    }
  }

  Component x;
  Component y;
  while (true) {
    const bool has_x = ca.next(x);
    const bool has_y = cb.next(y);
    if (!has_x || !has_y) return has_x <=> has_y;
    if (const auto c = compare_components(x, y, ca, cb); c != 0) return c;
  }
}

bool is_plain_path(std::string_view path, platform::PathStyle style) {
  const bool windows = style == platform::PathStyle::kWindows;
  const char sep = windows ? '\\' : '/';
  size_t at = 0;
  if (windows) {
    if (path.size() < 3 || path[1] != ':' || path[2] != sep) return false;
    const char letter = path[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return false;
    if (path.find('/') != std::string_view::npos) return false;
    at = 2;
  } else if (path.empty() || path[0] != sep) {
    return false;
  }
  if (path.size() == at + 1) return true;  // the root alone
  if (path.back() == sep) return false;
  for (size_t i = path.find(sep, at); i != std::string_view::npos; i = path.find(sep, i + 1)) {
    const std::string_view next = path.substr(i + 1, std::min<size_t>(3, path.size() - i - 1));
    if (next.empty() || next[0] == sep) return false;
    if (next == "." || next.starts_with("./") || next.starts_with(".\\") || next == ".." ||
        next.starts_with("../") || next.starts_with("..\\")) {
      return false;
    }
  }
  return true;
}

bool plain_path_less(std::string_view a, std::string_view b, platform::PathStyle style) {
  size_t start = 0;
  char sep = '/';
  if (style == platform::PathStyle::kWindows) {
    sep = '\\';
    const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (upper(a[0]) != upper(b[0])) return upper(a[0]) < upper(b[0]);
    start = 2;
  }
  const size_t at = first_difference(a, b, start);
  if (at == b.size()) return false;
  if (at == a.size()) return true;
  const auto rank = [sep](char c) { return c == sep ? 0u : static_cast<unsigned char>(c) + 1u; };
  return rank(a[at]) < rank(b[at]);
}

}  // namespace tindral
