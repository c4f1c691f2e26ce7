#ifndef TINDRAL_TESTS_SUPPORT_RECORDING_DESKTOP_H_
#define TINDRAL_TESTS_SUPPORT_RECORDING_DESKTOP_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/mutex_protected.h"
#include "base/result.h"
#include "platform/desktop.h"

namespace tindral::test_support {

// Stands in for the desktop: writes down what would have been opened or
// shown, so that a test can check it without anything appearing on a screen.
// Any thread may call it.
class RecordingDesktop final : public platform::Desktop {
 public:
  RecordingDesktop() = default;
  // Also appends each request to `file`, one "open\tPATH" or "reveal\tPATH"
  // line, and closes the file each time, so the request is on disk when the
  // call answers; for a test in another process.
  explicit RecordingDesktop(std::string file) : file_(std::move(file)) {}

  // Each takes the recorder's lock.
  Result<void> open_document(std::string_view path) override;
  Result<void> reveal_in_file_manager(std::string_view path) override;

  // What the next requests answer (success until told otherwise).
  void answer_with(Result<void> answer);
  std::vector<std::string> opened() const;
  std::vector<std::string> revealed() const;

 private:
  struct Requests {
    std::vector<std::string> opened;
    std::vector<std::string> revealed;
    Result<void> answer;
  };

  Result<void> record(std::string_view request, std::string_view path);

  const std::optional<std::string> file_;
  MutexProtected<Requests> requests_;
};

}  // namespace tindral::test_support

#endif  // TINDRAL_TESTS_SUPPORT_RECORDING_DESKTOP_H_
